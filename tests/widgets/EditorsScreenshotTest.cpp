// Shows a form grid holding every value editor cell (one of them in error) in a window on the test's own X
// server, and keeps a screenshot in the build folder (screenshots/editors_grid.png) to be looked at.
#include "foundation/KV_Int.h"
#include "tests/widgets/EditorsTestSupport.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KIntEditorGridCell.h"
#include "widgets/grid/KPinEditorGridCell.h"
#include "widgets/grid/KSDPEditorGridCell.h"
#include "widgets/grid/KSliderGridCell.h"
#include "widgets/grid/KStringEditorGridCell.h"
#include "widgets/grid/KTextEditorGridCell.h"

#include <memory>
#include <vector>

using editorstest::EditorWindowTest;
using editorstest::RecordingOwner;

namespace
{
bool SavePng(const juce::Image& image, const juce::File& file)
{
    // A JUCE file stream writes on at the end of an existing file, so a picture from an earlier
    // run has to go first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

/** A grid laid out at once rather than after its throttle. */
struct Grid : KGrid
{
    void Layout() { resized(); }
};
} // namespace

TEST_F(EditorWindowTest, GridOfEveryEditorCell)
{
    RecordingOwner page;
    Grid grid;
    // The cells are owned here; the grid is given plain pointers to them.
    std::vector<std::unique_ptr<KGridCell>> cells;
    // Hands the cell to the grid, then keeps it. The returned reference stays valid as the vector
    // grows, because the cell itself lives on the heap and only its pointer moves. Callers cast it
    // back to the type they have just created.
    auto add = [&](int column, std::unique_ptr<KGridCell> cell) -> KGridCell& {
        grid.AddCellToColumn(column, cell.get(), 1);
        cells.push_back(std::move(cell));
        return *cells.back();
    };

    grid.ClearLayout(2);
    auto& name = static_cast<KTextEditorGridCell&>(
        add(0, std::make_unique<KTextEditorGridCell>(&page, "Role name", DT_TwoLines, 0, 0)));
    name.textEditor.value = "Stage|Manager";
    name.textEditor.Reset();

    auto& stream =
        static_cast<KStringEditorGridCell&>(add(0, std::make_unique<KStringEditorGridCell>(&page, "Stream name", 0)));
    stream.SetValue("Main mix");

    auto& password =
        static_cast<KStringEditorGridCell&>(add(0, std::make_unique<KStringEditorGridCell>(&page, "Password", 0)));
    password.SetPassword(true);
    password.SetValue("s3cret");

    auto& emptyName =
        static_cast<KStringEditorGridCell&>(add(0, std::make_unique<KStringEditorGridCell>(&page, "Empty (error)", 0)));
    // An empty name is one of the two errors on show; its frame is checked at the end.
    emptyName.SetValue({});

    auto& slot = static_cast<KIntEditorGridCell&>(add(0, std::make_unique<KIntEditorGridCell>(&page, "Slot", 0)));
    KV_Int slotValue(1, 5, 1, 17);
    slot.SetValue(&slotValue);

    auto& badSlot = static_cast<KIntEditorGridCell&>(
        add(0, std::make_unique<KIntEditorGridCell>(&page, "Slot out of range (error)", 0)));
    // Differs from the slot above in its first two arguments only, and this one must come out
    // framed.
    KV_Int badValue(2, 17, 1, 17);
    badSlot.SetValue(&badValue);

    auto& pin = static_cast<KPinEditorGridCell&>(
        add(0, std::make_unique<KPinEditorGridCell>(&page, "Lock Frontpanel Code", 0)));
    pin.pinEditor.SetCode(42);

    auto& gain = static_cast<KSliderGridCell&>(
        add(1, std::make_unique<KSliderGridCell>(&page, "Input gain", "dB", -63, -20, 12, 0, 0)));
    // Shows the text "OFF" in place of the number at -63. This slider stands at -6, which has no
    // such text, and the next one stands on -63 itself, so the picture holds both cases.
    gain.slider.valueSlider.valueTexts.set(-63, "OFF");
    gain.slider.valueSlider.SetValue(-6);

    auto& off = static_cast<KSliderGridCell&>(
        add(1, std::make_unique<KSliderGridCell>(&page, "Output gain", "dB", -63, -20, 12, 0, 0)));
    off.slider.valueSlider.valueTexts.set(-63, "OFF");
    off.slider.valueSlider.SetValue(-63);

    auto& hold = static_cast<KSliderGridCell&>(
        add(1, std::make_unique<KSliderGridCell>(&page, "Hold time", "s", 0, 0, 10000, 0, 0)));
    // The slider counts in thousandths of the unit shown: 1500 * 0.001 gives 1.5 s. Its step of
    // 100 is 0.1 s, which matches the single decimal.
    hold.slider.valueSlider.scale = 0.001;
    hold.slider.valueSlider.decimals = 1;
    hold.slider.valueSlider.slider.setRange(0.0, 10000.0, 100.0);
    hold.slider.valueSlider.SetValue(1500);

    auto& sdp = static_cast<KSDPEditorGridCell&>(add(0, std::make_unique<KSDPEditorGridCell>(&page, "SDP", 0)));
    // A complete description with one audio stream, since this cell must appear without the error
    // frame.
    sdp.SetValue("v=0\no=- 1 1 IN IP4 10.0.0.1\ns=Main mix\nc=IN IP4 239.69.1.1/32\nt=0 0\n"
                 "m=audio 5004 RTP/AVP 96\na=rtpmap:96 L24/48000/2");
    grid.AlignAllColumns();

    Show(grid, { 0, 0, 1000, 420 });
    // Show has given the grid its size, but the grid would place its cells only after its
    // throttle. Laying it out here puts them in place before the picture is taken.
    grid.Layout();
    Settle(300);

    // Cut to the grid's bounds, so a position inside the grid is the same position in the picture.
    // The pixel checks below rely on that.
    const juce::Image shot = m_Desk.createComponentSnapshot(grid.getBounds());
    const juce::File file = editorstest::ScreenshotFolder().getChildFile("editors_grid.png");
    // A failed save does not end the test: the checks below read the picture in memory, not the
    // file.
    EXPECT_TRUE(SavePng(shot, file)) << file.getFullPathName();

    // The cells in error carry the frame, the others do not.
    const juce::Colour error = grid.findColour(CPID_Error);
    auto framed = [&](juce::Component& field) {
        // Looks one pixel in from the left edge at half height, where the frame runs. A field at
        // 100, 40 with a size of 200 by 30 is sampled at 101, 55.
        const auto inGrid = grid.getLocalArea(&field, field.getLocalBounds());
        return shot.getPixelAt(inGrid.getX() + 1, inGrid.getCentreY()) == error;
    };
    EXPECT_TRUE(framed(emptyName.editor));
    EXPECT_TRUE(framed(badSlot.intEditor.editor));
    // Filled and in range, these fields guard against a frame drawn around every cell.
    EXPECT_FALSE(framed(stream.editor));
    EXPECT_FALSE(framed(slot.intEditor.editor));
    EXPECT_FALSE(framed(sdp.editor));
    EXPECT_TRUE(page.sources.isEmpty()) << "filling the form reports nothing";

    // The window belongs to the fixture and outlives the grid, which is local to this test.
    m_Desk.removeChildComponent(&grid);
}
