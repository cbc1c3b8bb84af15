/*
 * Lets the user edit the library folder as a path or pick it in the system's chooser, and keeps
 * the stored setting in step. Typed text is stored as it changes if a quick look at the path and
 * its parents passes, while a picked folder and the text left at Commit go through the full check,
 * which may create the folder and tries a file in it. m_LastGood joins the two routes: after
 * construction it moves on only when the full check passes, and Commit goes back to it when the
 * typed text fails.
 */
#include "tool/settings/PopupSettings_LibraryPath.h"

#include "foundation/TarvikSettings.h"
#include "tool/settings/PopupSettingsPages.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLookAndFeel.h"
#include "foundation/QuestionAsker.h"
#include "widgets/popups/PopupInfo.h"

namespace
{
namespace Texts
{
const char* const chooserTitle = "Please select the System Configuration file library location";
const char* const refusalTitle = "Library Location";
const char* const refusal = "The folder \"%path%\" cannot hold the System Configuration file library: %reason%. "
                            "The library stays in \"%kept%\".";
const char* const noPath = "no folder is given";
const char* const notAbsolute = "it is not a complete path";
const char* const notAFolder = "it is a file, not a folder";
const char* const cannotCreate = "the folder cannot be created";
const char* const cannotWrite = "no file can be written there";
} // namespace Texts

const juce::Colour kBackground(0xff333c40);
const juce::Colour kFrame(0xff1f2426);
constexpr int kButtonSize = 25;
constexpr int kButtonFromRight = 35;
constexpr int kTop = 7;
constexpr int kPathEditorX = 10;
constexpr int kGap = 10;
constexpr int kImageSize = 12;
constexpr int kPageHeight = 35;

/** The folder picture of the image store, drawn 12 by 12 in the middle of the button. */
class FolderButton : public juce::Button
{
public:
    // The picture is fetched once, here. Without a default look and feel m_Image stays invalid,
    // and the button then paints nothing but its highlight.
    FolderButton() : juce::Button("folder")
    {
        if (auto* lookAndFeel = KLookAndFeel::GetDefault())
            m_Image = lookAndFeel->GetImageResources().GetPng(PopupSettings_LibraryPath::FolderImageID);
    }

    void paintButton(juce::Graphics& g, bool highlighted, bool down) override
    {
        if (highlighted || down)
            g.fillAll(juce::Colours::white.withAlpha(down ? 0.2f : 0.1f));
        if (! m_Image.isValid())
            return;
        // In the 25 by 25 button the picture starts at 6, 6, since (25 - 12) / 2 is rounded down.
        const auto area = getLocalBounds().withSizeKeepingCentre(kImageSize, kImageSize).toFloat();
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.drawImage(m_Image, area, juce::RectanglePlacement::centred);
    }

private:
    juce::Image m_Image;
};
juce::String RefusalText(const juce::String& path, const juce::String& reason, const juce::String& kept)
{
    return juce::translate(Texts::refusal)
        .replace("%path%", QuestionAsker::AsWritten(path))
        .replace("%reason%", reason)
        .replace("%kept%", QuestionAsker::AsWritten(kept));
}
} // namespace

PopupSettings_LibraryPath::PopupSettings_LibraryPath()
    : m_pFolderButton(std::make_unique<FolderButton>()), m_HelpHandler(this, HelpID)
{
    m_LastGood = TarvikSettings::GetLibraryDirectory();
    if (auto folder = TarvikSettings::GetLibraryFolder(); folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory(); // failure is not reported here; the folder is checked when it changes

    m_Editor.setMultiLine(false);
    m_Editor.setColour(juce::TextEditor::backgroundColourId, PopupSettingsPages::EditorBackground);
    m_Editor.setColour(juce::TextEditor::textColourId, PopupSettingsPages::EditorText);
    m_Editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    m_Editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    // The text goes in before the listener is added and without a notification, so showing the
    // stored path does not store it again.
    m_Editor.setText(m_LastGood, juce::dontSendNotification);
    m_Editor.addListener(this);
    addAndMakeVisible(m_Editor);

    m_pFolderButton->onClick = [this] { _OpenChooser(); };
    addAndMakeVisible(*m_pFolderButton);
    // Comes last because setSize calls resized, which places both the editor and the button.
    setSize(PopupSettingsPages::PageWidth, kPageHeight);
}

PopupSettings_LibraryPath::~PopupSettings_LibraryPath()
{
    m_Editor.removeListener(this);
}

bool PopupSettings_LibraryPath::CouldBeLibraryFolder(const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath(path))
        return false;
    // Climbs from the path to the nearest entry that exists, and that entry decides. For
    // "/data/lib/new/sub" with only "/data/lib" present, the third step answers: true if it is a
    // folder, false if it is a file. Nothing is created on the way.
    for (juce::File at(path);; at = at.getParentDirectory())
    {
        if (at.exists())
            return at.isDirectory();
        // A root is its own parent, so this ends the climb when not even the root exists.
        if (at.getParentDirectory() == at)
            return false;
    }
}

juce::String PopupSettings_LibraryPath::CheckLibraryFolder(const juce::String& path)
{
    if (path.trim().isEmpty())
        return juce::translate(Texts::noPath);
    // Tested before the File is built, because juce::File expects an absolute path.
    if (! juce::File::isAbsolutePath(path))
        return juce::translate(Texts::notAbsolute);
    const juce::File folder(path);
    if (folder.existsAsFile())
        return juce::translate(Texts::notAFolder);
    // The folder is looked at again after createDirectory reports success, so the write test below
    // runs only on a folder that is really there.
    if (! folder.isDirectory() && (! folder.createDirectory() || ! folder.isDirectory()))
        return juce::translate(Texts::cannotCreate);
    // Permission bits say little (and nothing for root on a read-only mount): a file is written and removed.
    const auto probe = folder.getNonexistentChildFile(".library-write-check", ".tmp", false);
    if (! probe.create())
        return juce::translate(Texts::cannotWrite);
    probe.deleteFile();
    return {};
}

void PopupSettings_LibraryPath::textEditorTextChanged(juce::TextEditor&)
{
    // m_LastGood is deliberately not touched here: this text has passed only the quick look, and
    // Commit needs the earlier folder to return to.
    const auto text = m_Editor.getText();
    if (CouldBeLibraryFolder(text))
        TarvikSettings::SetLibraryDirectory(text);
}

void PopupSettings_LibraryPath::_OpenChooser()
{
    const auto current = TarvikSettings::GetLibraryFolder();
    // Held in a member because the chooser must outlive this call: launchAsync returns at once and
    // the answer comes later.
    m_pChooser = std::make_unique<juce::FileChooser>(juce::translate(Texts::chooserTitle), current, juce::String());
    // The page may be deleted while the chooser is open; the safe pointer then turns null and the
    // answer is dropped.
    juce::Component::SafePointer<PopupSettings_LibraryPath> self(this);
    m_pChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                            [self](const juce::FileChooser& chooser) {
                                // A cancelled chooser gives no folder and changes nothing.
                                if (self != nullptr && chooser.getResult() != juce::File())
                                    self->OnFolderChosen(chooser.getResult());
                            });
}

void PopupSettings_LibraryPath::OnFolderChosen(const juce::File& folder)
{
    const auto path = folder.getFullPathName();
    const auto reason = CheckLibraryFolder(path);
    // On refusal neither the editor nor the setting is changed.
    if (reason.isNotEmpty())
    {
        ShowRefusal(RefusalText(path, reason, m_LastGood));
        return;
    }
    // Without a notification the listener does not run, so the setting is stored once, by the next
    // line.
    m_Editor.setText(path, juce::dontSendNotification);
    TarvikSettings::SetLibraryDirectory(path);
    m_LastGood = path;
}

juce::String PopupSettings_LibraryPath::Commit()
{
    const auto text = m_Editor.getText();
    // Unchanged text is not checked again, so closing the popup without an edit gives no message.
    if (text == m_LastGood)
        return {};
    const auto reason = CheckLibraryFolder(text);
    if (reason.isEmpty())
    {
        TarvikSettings::SetLibraryDirectory(text);
        m_LastGood = text;
        return {};
    }
    // The failing text may already be stored. With "/data/lib" as the last good folder, typing
    // "/data/lib2" stores it as soon as "/data" is found to be a folder; if no file can be written
    // there, this puts "/data/lib" back.
    TarvikSettings::SetLibraryDirectory(m_LastGood);
    m_Editor.setText(m_LastGood, juce::dontSendNotification);
    return RefusalText(text, reason, m_LastGood);
}

void PopupSettings_LibraryPath::ShowRefusal(const juce::String& message)
{
    PopupInfo::showMessageBox(PopupInfoIcon_Warning, juce::translate(Texts::refusalTitle), message, {}, nullptr, false);
}

void PopupSettings_LibraryPath::paint(juce::Graphics& g)
{
    g.fillAll(kBackground);
    g.setColour(findColour(CPID_WidgetTitle_Bkg));
    g.fillRect(m_Editor.getBounds());
}

void PopupSettings_LibraryPath::paintOverChildren(juce::Graphics& g)
{
    // Drawn after the children so that they cannot cover the frame.
    g.setColour(kFrame);
    g.drawRect(getLocalBounds());
}

void PopupSettings_LibraryPath::resized()
{
    // At a width of 300 the button starts at 265, leaving 10 to its right, and the editor is 265 -
    // 10 - 10 = 245 wide. Below a width of 55 the editor's width would turn negative, hence the
    // jmax.
    const int buttonX = getWidth() - kButtonFromRight;
    m_pFolderButton->setBounds(buttonX, kTop, kButtonSize, kButtonSize);
    m_Editor.setBounds(kPathEditorX, kTop, juce::jmax(0, buttonX - kGap - kPathEditorX), kButtonSize);
}
