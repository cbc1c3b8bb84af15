// The device pictures as the user sees them, with the toolkit's look-and-feel and its pixel face: every key
// display lies on its screen and every key in its well, clear of the screens' frames, at the sizes the key-set
// editors give the pictures; the names are drawn at the height of sixteen "." across a display; and each picture
// is drawn with long and short names into screenshots/roleio-pictures/ to look at.
#include "document/SystemFile.h"
#include "tests/support/Screenshots.h"
#include "tool/pages/roleio/DeviceBeltpack.h"
#include "tool/pages/roleio/DeviceDisplayTexts.h"
#include "tool/pages/roleio/DeviceKWLAN.h"
#include "tool/pages/roleio/DeviceSpeakerStation.h"
#include "tool/pages/roleio/DeviceWallmount.h"
#include "tool/pages/roleio/DeviceDisplay3.h"
#include "tool/pages/roleio/DeviceDisplay4.h"
#include "tool/pages/roleio/DeviceRectButton.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/look/KLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
// Lays out each device picture under the toolkit's own look-and-feel and compares where its child
// components land with the frames read from the SVG the picture is drawn from. ReadFrames takes
// the body and screens out of the drawing, OnPicture scales them into the picture's area, and
// ShownParts collects the visible displays and keys in the same coordinates, so that Inside and
// Apart can judge them. A second test measures the drawn letters in snapshots, and a third only
// writes pictures to look at. The sink here swallows the button notices of the pictures and has to
// outlive them.
struct NoticeSink : DeviceTwoKeyPicture::Listener, DeviceSpeakerStation::Listener, DeviceKWLAN::Listener
{
    void OnDeviceButton() override {}
};

/** The toolkit as the programs start it: the look-and-feel becomes the default, the layout manager builds its
    fonts from it. */
struct Toolkit
{
    Toolkit()
    {
        // The size is set before _CalcLayout, and the fonts are updated after it. m_FontDisplay,
        // which the name test compares with the displays' face, is read only once this has run.
        m_Layout.m_LayoutWidth = 1200;
        m_Layout.m_LayoutHeight = 800;
        m_Layout._CalcLayout();
        m_Layout._UpdateFonts();
    }
    // The destructor's body runs before the members go, so JUCE's default no longer points to
    // m_LookAndFeel when that is destroyed.
    ~Toolkit() { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }

    KLookAndFeel m_LookAndFeel { &m_Layout };
    KLayoutManager m_Layout;
};

/** The frames of a picture's drawing, in drawing pixels, read from its source: the device's body and its screens
    (the elements with the ids "body" and "screen..."), with their stroke widths. */
struct Frames
{
    struct Frame
    {
        juce::Rectangle<float> bounds;
        float stroke = 0.0f;
        // SVG centres a stroke on the outline, so half its width lies on either side. A frame from
        // 10 to 110 with a stroke of 4 leaves 12 to 108 free inside and covers 8 to 112 outside.
        juce::Rectangle<float> Inner() const { return bounds.reduced(stroke / 2.0f); }
        juce::Rectangle<float> Outer() const { return bounds.expanded(stroke / 2.0f); }
    };
    // These stay 0 when the drawing could not be read, and callers use the width to tell.
    float width = 0.0f, height = 0.0f;
    Frame body;
    juce::Array<Frame> screens;
};

// Looks only at the direct children of the root element and takes their attributes as they stand,
// so a body or screen rect inside a group would not be found, and a transform on it would not be
// applied. A missing stroke-width counts as 0. Should several rects have the id "body", the last
// one wins, while the screens are collected in document order.
Frames ReadFrames(const char* source)
{
    Frames frames;
    const auto svg = juce::parseXML(juce::File(KEYSET_ART_DIR).getChildFile("sources").getChildFile(source));
    // A missing or malformed file gives empty frames instead of a crash; the test then stops at
    // its check of the width.
    if (svg == nullptr)
        return frames;
    frames.width = (float) svg->getDoubleAttribute("width");
    frames.height = (float) svg->getDoubleAttribute("height");
    for (auto* element : svg->getChildIterator())
    {
        const auto id = element->getStringAttribute("id");
        if (! element->hasTagName("rect") || id.isEmpty())
            continue;
        Frames::Frame frame { { (float) element->getDoubleAttribute("x"), (float) element->getDoubleAttribute("y"),
                                (float) element->getDoubleAttribute("width"),
                                (float) element->getDoubleAttribute("height") },
                              (float) element->getDoubleAttribute("stroke-width") };
        if (id == "body")
            frames.body = frame;
        else if (id.startsWith("screen"))
            frames.screens.add(frame);
    }
    return frames;
}

/** A frame of the drawing where the picture draws it. */
Frames::Frame OnPicture(const Frames::Frame& frame, const Frames& frames, juce::Rectangle<float> area)
{
    // The two axes scale separately, but the stroke takes the smaller factor. A drawing of 200 by
    // 100 in an area of 400 by 150 has the factors 2 and 1.5, so a stroke of 4 becomes 6. The
    // drawing's width and height are divisors here and must not be 0.
    const float sx = area.getWidth() / frames.width, sy = area.getHeight() / frames.height;
    return { { area.getX() + frame.bounds.getX() * sx, area.getY() + frame.bounds.getY() * sy,
               frame.bounds.getWidth() * sx, frame.bounds.getHeight() * sy },
             frame.stroke * juce::jmin(sx, sy) };
}

/** The shown key displays and keys of a picture; a key as it is drawn, 3 pixels inside its button. */
struct Parts
{
    juce::Array<juce::Rectangle<float>> displays, keys;
    // Parallel to the arrays of rectangles: the name at an index belongs to the rectangle at the
    // same index, so both are added together.
    juce::StringArray displayNames, keyNames;
};

// Sorts the visible direct children by their class; children of other classes are left out. The
// bounds are relative to the picture. A new display or button class has to be added to the casts
// here, or the layout test passes over it.
Parts ShownParts(juce::Component& picture)
{
    Parts parts;
    for (int i = 0; i < picture.getNumChildComponents(); ++i)
    {
        auto* child = picture.getChildComponent(i);
        if (! child->isVisible())
            continue;
        const juce::String name = child->getName().isNotEmpty() ? child->getName() : juce::String("child");
        if (dynamic_cast<DeviceDisplay1*>(child) != nullptr || dynamic_cast<DeviceDisplay2*>(child) != nullptr
            || dynamic_cast<DeviceDisplay3*>(child) != nullptr || dynamic_cast<DeviceDisplay4*>(child) != nullptr)
        {
            // Added before the name is made, so the numbering in messages starts at 1.
            parts.displays.add(child->getBounds().toFloat());
            parts.displayNames.add("display " + juce::String(parts.displays.size()));
        }
        else if (dynamic_cast<DeviceTalkButton*>(child) != nullptr || dynamic_cast<DeviceCallButton*>(child) != nullptr
                 || dynamic_cast<DeviceRectButton*>(child) != nullptr)
        {
            parts.keys.add(child->getBounds().toFloat().reduced(3.0f));
            parts.keyNames.add(name);
        }
    }
    return parts;
}

bool Inside(juce::Rectangle<float> inner, juce::Rectangle<float> outer)
{
    // Positions are truncated to whole pixels: half a pixel either way is the same place.
    return outer.expanded(0.5f).contains(inner);
}

// Rectangles that only touch along an edge have an empty intersection and count as apart. Unlike
// Inside, this allows no half pixel of overlap.
bool Apart(juce::Rectangle<float> a, juce::Rectangle<float> b)
{
    return a.getIntersection(b).isEmpty();
}

class DevicePictureFit : public ::testing::Test
{
protected:
    DevicePictureFit() { m_System = new SystemFile(); }

    // Sets every flag along with latch mode and talk, so that a channel key fills its display as
    // far as it can. The type -1 is used for a key that shows nothing but its name.
    KChannelConfig::Ptr MakeKey(const juce::String& name, int type = DT_Channel)
    {
        KChannelConfig::Ptr key = new KChannelConfig(m_System.get());
        key->m_DestinationType = type;
        key->m_DestinationName = name;
        key->m_TalkMode = 1;
        key->m_TalkEnabled = true;
        key->m_Isolate = true;
        key->m_IFB = true;
        key->m_CallButton = true;
        return key;
    }

    // The order matters: the toolkit's look-and-feel and fonts are made after JUCE's GUI is up,
    // and are taken down before it is shut down.
    juce::ScopedJuceInitialiser_GUI m_Gui;
    Toolkit m_Toolkit;
    NoticeSink m_Sink;
    SystemFile::Ptr m_System;
};

TEST_F(DevicePictureFit, KeysAndDisplaysLieInsideTheirFrames)
{
    struct Case
    {
        const char* name;
        const char* source;
        // Each combination of size and view gets a fresh picture from this, so no layout state
        // carries over from the one before.
        std::function<std::unique_ptr<juce::Component>(NoticeSink&)> make;
        std::function<void(juce::Component&, bool)> showView;
        bool keysOnScreen; ///< the wireless app's keys are drawn on its screen, the devices' beside it
        // The device pictures keep their height and vary in width, which tries them wide, narrow
        // and in between; the wireless app varies in both.
        juce::Point<int> sizes[3];
    };
    const auto twoKeyView = [](juce::Component& c, bool alternate) {
        dynamic_cast<DeviceTwoKeyPicture&>(c).SetAltView(alternate);
    };
    const Case cases[] = {
        { "beltpack",
          "keyset_beltpack.svg",
          [](NoticeSink& s) { return std::make_unique<DeviceBeltpack>(s); },
          twoKeyView,
          false,
          { { 760, 210 }, { 1400, 210 }, { 300, 210 } } },
        { "desktop",
          "keyset_wallmount.svg",
          [](NoticeSink& s) { return std::make_unique<DeviceWallmount>(s); },
          twoKeyView,
          false,
          { { 760, 280 }, { 1400, 280 }, { 300, 280 } } },
        { "speaker station",
          "keyset_speaker_station.svg",
          [](NoticeSink& s) { return std::make_unique<DeviceSpeakerStation>(s); },
          [](juce::Component& c, bool alternate) { dynamic_cast<DeviceSpeakerStation&>(c).SetAltView(alternate); },
          false,
          { { 1000, 210 }, { 1600, 210 }, { 2400, 210 } } },
        { "wireless app",
          "keyset_wireless.svg",
          [](NoticeSink& s) { return std::make_unique<DeviceKWLAN>(s); },
          [](juce::Component& c, bool alternate) {
              auto& picture = dynamic_cast<DeviceKWLAN&>(c);
              // The view is switched through the page button's handler, so it is clicked only when
              // the picture is not yet in the wanted view. Calling the handler directly makes the
              // change happen before the bounds are read.
              if (picture.IsAltView() != alternate)
                  picture.buttonClicked(&picture.GetAlternatePageButton());
          },
          true,
          { { 600, 420 }, { 900, 600 }, { 380, 300 } } },
    };
    for (const auto& c : cases)
    {
        const Frames frames = ReadFrames(c.source);
        // Without these three checks a drawing that was not read would lead to a division by 0, or
        // leave the loops over the screens with nothing to test.
        ASSERT_GT(frames.width, 0.0f) << c.source;
        ASSERT_FALSE(frames.body.bounds.isEmpty()) << c.source << " has no body";
        ASSERT_FALSE(frames.screens.isEmpty()) << c.source << " has no screen";
        for (const auto size : c.sizes)
            for (const bool alternate : { false, true })
            {
                SCOPED_TRACE(juce::String(c.name) + " " + size.toString() + (alternate ? " alternate" : " main"));
                auto picture = c.make(m_Sink);
                picture->setSize(size.x, size.y);
                c.showView(*picture, alternate);
                juce::Rectangle<float> area;
                // The area is asked for through the concrete class of each picture. The last
                // branch casts to a reference, so a picture of yet another class would throw
                // instead of going on with an empty area.
                if (auto* p = dynamic_cast<DeviceTwoKeyPicture*>(picture.get()))
                    area = p->GetPictureArea();
                else if (auto* station = dynamic_cast<DeviceSpeakerStation*>(picture.get()))
                    area = station->GetPictureArea();
                else
                    area = dynamic_cast<DeviceKWLAN&>(*picture).GetPictureArea();
                ASSERT_FALSE(area.isEmpty());
                const auto body = OnPicture(frames.body, frames, area);
                juce::Array<Frames::Frame> screens;
                for (const auto& screen : frames.screens)
                    screens.add(OnPicture(screen, frames, area));

                const Parts parts = ShownParts(*picture);
                // An empty list would let the loops below pass without comparing anything.
                ASSERT_FALSE(parts.displays.isEmpty());
                ASSERT_FALSE(parts.keys.isEmpty());
                for (int i = 0; i < parts.displays.size(); ++i)
                {
                    const auto& display = parts.displays[i];
                    // One screen that holds the display is enough, since a device can have
                    // several. The inner edge of the frame is used, so a display may not lie on
                    // the stroke.
                    bool onAScreen = false;
                    for (const auto& screen : screens)
                        onAScreen = onAScreen || Inside(display, screen.Inner());
                    EXPECT_TRUE(onAScreen) << parts.displayNames[i] << " " << display.toString();
                    // Starting at i + 1 compares each pair once and never a display with itself.
                    for (int j = i + 1; j < parts.displays.size(); ++j)
                        EXPECT_TRUE(Apart(display, parts.displays[j]))
                            << parts.displayNames[i] << " overlaps " << parts.displayNames[j];
                }
                for (int i = 0; i < parts.keys.size(); ++i)
                {
                    const auto& key = parts.keys[i];
                    EXPECT_TRUE(Inside(key, body.Inner())) << parts.keyNames[i] << " " << key.toString();
                    for (const auto& screen : screens)
                    {
                        // A key on the screen must lie within the frame's stroke, one beside it
                        // must stay clear of the stroke's outer edge. The first check runs for
                        // each screen in the drawing, so it fits a drawing with a single screen.
                        if (c.keysOnScreen)
                            EXPECT_TRUE(Inside(key, screen.Inner())) << parts.keyNames[i] << " " << key.toString();
                        else
                            EXPECT_TRUE(Apart(key, screen.Outer()))
                                << parts.keyNames[i] << " " << key.toString() << " is on the screen's frame "
                                << screen.Outer().toString();
                    }
                    for (int j = i + 1; j < parts.keys.size(); ++j)
                        EXPECT_TRUE(Apart(key, parts.keys[j]))
                            << parts.keyNames[i] << " overlaps " << parts.keyNames[j];
                }

                // The displays of a device's screen fill it from side to side, an even margin left and right.
                if (c.keysOnScreen)
                    continue;
                for (const auto& screen : screens)
                {
                    const auto inner = screen.Inner();
                    // Becomes the smallest rectangle around the displays of this one screen; those
                    // on other screens fail Inside and do not widen it.
                    juce::Rectangle<float> spanned;
                    for (const auto& display : parts.displays)
                        if (Inside(display, inner))
                            spanned = spanned.isEmpty() ? display : spanned.getUnion(display);
                    ASSERT_FALSE(spanned.isEmpty()) << "a screen without displays " << inner.toString();
                    const float left = spanned.getX() - inner.getX(), right = inner.getRight() - spanned.getRight();
                    // On a screen 200 pixels wide inside, each margin may be up to 12 pixels, and
                    // the two may differ by up to 2 + 4 = 6.
                    EXPECT_LE(left, 0.06f * inner.getWidth()) << inner.toString() << " " << spanned.toString();
                    EXPECT_LE(right, 0.06f * inner.getWidth()) << inner.toString() << " " << spanned.toString();
                    // Each size and position is truncated on its own: a few pixels of difference at small sizes.
                    EXPECT_LE(std::abs(left - right), 2.0f + 0.02f * inner.getWidth())
                        << inner.toString() << " " << spanned.toString();
                }
            }
    }
}

/** Where a display's drawing differs from its background. */
juce::Rectangle<int> InkBounds(juce::Component& display)
{
    const auto image = display.createComponentSnapshot(display.getLocalBounds());
    // The bottom left pixel is taken as background, so nothing may be drawn there. Brightness runs
    // from 0 to 1 and ink has to exceed the background by 0.4, so this works for light text on a
    // dark display; faint smoothed edges of the letters do not count. Without any ink the result
    // is empty.
    const auto background = image.getPixelAt(0, image.getHeight() - 1);
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getBrightness() > background.getBrightness() + 0.4f)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({ x, y, 1, 1 });
    return ink;
}

TEST_F(DevicePictureFit, NamesAtTheHeightOfSixteenDotsAcross)
{
    // The displays use the toolkit's pixel face.
    EXPECT_EQ(DeviceDisplayTexts::GetPixelFont().getTypefaceName(), m_Toolkit.m_Layout.m_FontDisplay.getTypefaceName());

    DeviceBeltpack beltpack(m_Sink);
    beltpack.setSize(760, 210);
    DeviceWallmount desktop(m_Sink);
    desktop.setSize(760, 280);
    DeviceSpeakerStation station(m_Sink);
    station.setSize(1200, 210);
    // The main and upper displays count from 1, the lower ones from 0. They are kept as plain
    // components because they are of different classes, told apart by the casts in the loop.
    juce::Component* displays[] = { &beltpack.GetMainDisplay(1), &beltpack.GetMainDisplay(2),
                                    &desktop.GetMainDisplay(1),  &desktop.GetMainDisplay(2),
                                    &station.GetUpperDisplay(1), &station.GetUpperDisplay(4),
                                    &station.GetLowerDisplay(0), &station.GetLowerDisplay(1) };
    for (auto* display : displays)
    {
        // A name alone: no destination, so no mode word, no flags and no badge.
        const auto key = MakeKey("HHH", -1);
        bool leftAligned = true;
        if (auto* d1 = dynamic_cast<DeviceDisplay1*>(display))
        {
            // Lock mode 0 has no badge, so the name is the only ink to be measured.
            d1->SetKey(key, 0, 0);
            leftAligned = d1->IsLeftAligned();
        }
        else if (auto* d2 = dynamic_cast<DeviceDisplay2*>(display))
        {
            d2->SetKey(key);
            leftAligned = d2->IsLeftAligned();
        }
        const int width = display->getWidth();
        SCOPED_TRACE(display->getParentComponent()->getName() + " " + display->getBounds().toString());

        const float height = DeviceDisplayTexts::GetNameFontHeight(width);
        const auto dots = DeviceDisplayTexts::GetPixelFont().withHeight(height).getStringWidthFloat("................");
        EXPECT_NEAR(dots, (float) (width - 8), 0.5f);

        // The drawn name is as tall as the face's "H" at that height.
        juce::GlyphArrangement glyphs;
        // One "H" is enough to compare with the drawn "HHH": the letters are equally tall, and the
        // outline's bounds do not depend on where the baseline is.
        glyphs.addLineOfText(DeviceDisplayTexts::GetPixelFont().withHeight(height), "H", 0.0f, 0.0f);
        juce::Path outline;
        glyphs.createPath(outline);
        const auto letter = outline.getBounds();
        const auto ink = InkBounds(*display);
        ASSERT_FALSE(ink.isEmpty());
        // The outline has fractional bounds while the ink counts whole pixels above a threshold,
        // hence the 1.5 pixels of tolerance.
        EXPECT_NEAR((float) ink.getHeight(), letter.getHeight(), 1.5f) << ink.toString();
        if (leftAligned)
            EXPECT_LE(ink.getX(), 3) << ink.toString();
        else
            EXPECT_GE(ink.getRight(), width - 3) << ink.toString();
    }
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this function, so
// the test still goes on to the remaining pictures.
void SavePng(const juce::Image& image, const juce::String& name)
{
    const auto file = testsupport::ScreenshotFolder("roleio-pictures").getChildFile(name + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk()) << file.getFullPathName();
    juce::PNGImageFormat().writeImageToStream(image, out);
}

// Checks nothing about the layout itself; it fails only when a file cannot be opened.
TEST_F(DevicePictureFit, EachPictureWithLongAndShortNames)
{
    struct Names
    {
        const char* tag;
        const char* names[4];
    };
    const Names sets[] = {
        { "short", { "A", "PL2", "Go", "B|7" } },
        { "long", { "Production|Director", "Stage Manager West", "WWWWWWWWWWWWWWWW", "Lighting Desk|Follow Spot" } }
    };
    for (const auto& set : sets)
        for (const bool alternate : { false, true })
        {
            const juce::String view = alternate ? "alternate" : "main";
            // Makes a new key on each call, so no two displays share one. The index wraps after
            // four names, so the lower display 5 of the speaker station gets the second name.
            const auto key = [&](int i) { return MakeKey(set.names[i % 4]); };
            {
                DeviceBeltpack picture(m_Sink);
                picture.setSize(760, 210);
                picture.SetAltView(alternate);
                // Displays count from 1, while names and lock positions count from 0. Lock mode 2
                // puts the badge on both positions here. The alternate displays are filled as
                // well, whichever view is shown.
                for (int n = 1; n <= 2; ++n)
                    picture.GetMainDisplay(n).SetKey(key(n - 1), 2, n - 1);
                for (int n = 1; n <= 4; ++n)
                    picture.GetAlternateDisplay(n).SetKey(key(n - 1));
                SavePng(picture.createComponentSnapshot(picture.getLocalBounds()),
                        "beltpack-78-" + juce::String(set.tag) + "-" + view);
            }
            {
                DeviceWallmount picture(m_Sink);
                picture.setSize(760, 280);
                picture.SetAltView(alternate);
                // Lock mode 3 has its badge at position 0 alone, so these two displays show one
                // with and one without it.
                for (int n = 1; n <= 2; ++n)
                    picture.GetMainDisplay(n).SetKey(key(n - 1), 3, n - 1);
                for (int n = 1; n <= 4; ++n)
                    picture.GetAlternateDisplay(n).SetKey(key(n - 1));
                SavePng(picture.createComponentSnapshot(picture.getLocalBounds()),
                        "wallmount-80-" + juce::String(set.tag) + "-" + view);
            }
            {
                DeviceSpeakerStation picture(m_Sink);
                picture.setSize(1200, 210);
                picture.SetAltView(alternate);
                // Positions run from 0 to 3 here, and lock mode 2 marks only the first two.
                for (int n = 1; n <= 4; ++n)
                    picture.GetUpperDisplay(n).SetKey(key(n - 1), 2, n - 1);
                for (int j = 0; j < 8; ++j)
                    picture.GetLowerDisplay(j).SetKey(key(j));
                SavePng(picture.createComponentSnapshot(picture.getLocalBounds()),
                        "speaker-station-77-79-84-" + juce::String(set.tag) + "-" + view);
            }
            {
                DeviceKWLAN picture(m_Sink);
                picture.setSize(600, 420);
                // A fresh picture starts in the main view, so a single click leads to the
                // alternate one.
                if (alternate)
                    picture.buttonClicked(&picture.GetAlternatePageButton());
                for (int n = 1; n <= 2; ++n)
                    picture.GetMainDisplay(n).SetKey(key(n - 1));
                for (int n = 1; n <= 4; ++n)
                    picture.GetAlternateDisplay(n).SetKey(key(n - 1));
                SavePng(picture.createComponentSnapshot(picture.getLocalBounds()),
                        "wireless-255-" + juce::String(set.tag) + "-" + view);
            }
        }
}
} // namespace
