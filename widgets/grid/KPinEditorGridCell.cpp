#include "widgets/grid/KPinEditorGridCell.h"

namespace
{
constexpr int kCellMargin = 20;
constexpr int kCellHeight = 35;
} // namespace

KPinEditorGridCell::KPinEditorGridCell(EditionCallback* callback, const juce::String& caption, int helpId)
    : pinEditor(callback, this, caption, helpId)
{
    addAndMakeVisible(pinEditor);
}

KPinEditorGridCell::~KPinEditorGridCell() = default;

void KPinEditorGridCell::resized()
{
    pinEditor.setBounds(kCellMargin, 0, getWidth() - 2 * kCellMargin, getHeight());
}

int KPinEditorGridCell::GetExpectedHeight(int)
{
    return kCellHeight;
}

void KPinEditorGridCell::SetSelected(bool) {}
