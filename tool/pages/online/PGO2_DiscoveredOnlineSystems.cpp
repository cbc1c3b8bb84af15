/*
 * Owns the network sections, stacks them in a given order and is the source of device drags. A
 * bulk-edit click on the title bar is pushed down to the sections, which then rebuild their rows
 * with the new flag. A card starts a drag through DragDevices, which packs the device ids into the
 * description text and builds the picture under the mouse. Cards under the drag swap that picture
 * through ShowDragImage and use the drag serial to tell one drag from the next.
 */
#include "tool/pages/online/PGO2_DiscoveredOnlineSystems.h"

#include "tool/pages/online/PGO2_Device.h"
#include "tool/pages/online/PGO2_DragDescription.h"
#include "tool/pages/online/PGO2_PhysicalNetwork.h"
#include "tool/pages/online/PGO2_System.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

const char* const PGO2_DiscoveredOnlineSystems::Title = "DISCOVERED ONLINE SYSTEMS";
const char* const PGO2_DiscoveredOnlineSystems::BulkEditText = "BULK EDIT";

namespace
{
constexpr int kCardStep = 4;
constexpr int kImageExtraWidth = 136;
constexpr int kCardExtraWidth = 132;
constexpr int kShadowRadius = 6;
constexpr int kNameBoxX = 39;
constexpr int kNameBoxExtraWidth = 66;
constexpr int kNameBoxHeight = 35;
} // namespace

PGO2_DiscoveredOnlineSystems::PGO2_DiscoveredOnlineSystems() : StackableListContainer(juce::translate(Title), HelpId)
{
    GetTitleBar().addListener(this);
    GetTitleBar().AddTextButton(BulkEditButtonId, juce::translate(BulkEditText), BulkEditHelpId);
}

PGO2_DiscoveredOnlineSystems::~PGO2_DiscoveredOnlineSystems()
{
    GetTitleBar().removeListener(this);
    DeleteSections();
}

void PGO2_DiscoveredOnlineSystems::OnTitleBar_ButtonClick(int buttonId)
{
    if (buttonId != BulkEditButtonId)
        return;
    m_BulkEdit = ! m_BulkEdit;
    GetTitleBar().SetButtonToggleState(BulkEditButtonId, m_BulkEdit);
    for (auto* section : m_Sections)
    {
        // The flag is set before the rebuild, because a section hands it to its cards while it
        // refreshes its rows.
        section->SetBulkEdit(m_BulkEdit);
        section->_RebuildContent();
    }
    TrigRecalcLayout();
}

void PGO2_DiscoveredOnlineSystems::DeleteSections()
{
    // The stack lets go of the sections first: clearing the owned list deletes them, and the stack
    // would be left with dangling pointers.
    RemoveAllLists();
    m_Sections.clear();
}

void PGO2_DiscoveredOnlineSystems::AddSection(std::unique_ptr<PGO2_PhysicalNetwork> section)
{
    if (section != nullptr)
        m_Sections.add(section.release());
}

void PGO2_DiscoveredOnlineSystems::StackSections(const juce::Array<PGO2_PhysicalNetwork*>& order)
{
    RemoveAllLists();
    for (int i = 0; i < order.size(); ++i)
    {
        // Positions below i are already final, so a step moves one section into place: owned A, B,
        // C with order C, A, B is right after the first move.
        m_Sections.move(m_Sections.indexOf(order[i]), i);
        AddList(order[i]);
    }
}

juce::Image PGO2_DiscoveredOnlineSystems::MakeDragImage(const juce::StringArray& deviceNames, int pictureWidth,
                                                        int tileHeight)
{
    // At most four cards are drawn. Three devices, a picture 100 wide and a tile 50 high give 100
    // + 12 + 136 = 248 by 50 + 12 - 4 = 58.
    const int k = juce::jmin(deviceNames.size(), MaxStackedCards);
    const int width = pictureWidth + kCardStep * k + kImageExtraWidth;
    const int height = tileHeight + kCardStep * k - 4;
    // One device without a tile has height 0 + 4 - 4 = 0 and gets a null image.
    if (width <= 0 || height <= 0)
        return {};
    juce::Image image(juce::Image::ARGB, width, height, true);
    juce::Graphics g(image);
    const juce::DropShadow shadow(juce::Colours::black.withAlpha((juce::uint8) 0x99), kShadowRadius, { 0, 2 });
    const auto background =
        juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(CPID_SelectedWidgetOptionContent_Bkg);
    // The card with the largest offset is painted first, so the one at (4, 2) ends on top.
    for (int i = k; i >= 1; --i)
    {
        const juce::Rectangle<int> card(kCardStep * i, kCardStep * i - 2, pictureWidth + kCardExtraWidth,
                                        juce::jmax(tileHeight - 4, 0));
        shadow.drawForRectangle(g, card);
        g.setColour(background);
        g.fillRect(card);
    }
    g.setColour(juce::Desktop::getInstance().getDefaultLookAndFeel().findColour(CPID_SelectedWidgetContent_Fg));
    if (auto* layout = KLayoutManager::GetDefault())
        g.setFont(layout->m_FontRegular);
    g.drawText(deviceNames.joinIntoString(", "),
               juce::Rectangle<int>(kNameBoxX, 2, pictureWidth + kNameBoxExtraWidth, kNameBoxHeight),
               juce::Justification::centredLeft, true);
    return image;
}

void PGO2_DiscoveredOnlineSystems::DragDevices(PGO2_System* sourceCard, PGO2_Device* sourceTile,
                                               const juce::ReferenceCountedArray<NetworkModelDevice>& devices,
                                               const juce::MouseEvent& event, juce::int64 signature)
{
    if (sourceCard == nullptr || devices.isEmpty())
        return;
    juce::StringArray names;
    juce::Array<CNM::InstanceID> ids;
    for (auto* device : devices)
    {
        names.add(device->GetInstanceName());
        ids.add(device->GetInstanceID());
    }
    const int pictureWidth = sourceTile != nullptr ? sourceTile->GetPictureWidth() : 0;
    const int tileHeight = sourceTile != nullptr ? sourceTile->getHeight() : 0;
    m_DragImage = MakeDragImage(names, pictureWidth, tileHeight);
    m_ShownDragImage = m_DragImage;
    // The serial changes before the drag starts, so that a card does not answer for this drag with
    // its verdict on the last one.
    ++m_DragSerial;

    // The image keeps the mouse where it was relative to the list's top-left corner.
    const auto mouse = event.getEventRelativeTo(this).getPosition();
    const juce::Point<int> offset(-mouse.x, -mouse.y);
    startDragging(PGO2_DragDescription::Write(signature, ids), sourceCard, juce::ScaledImage(m_DragImage, 1.0), false,
                  &offset, &event.source);
}

void PGO2_DiscoveredOnlineSystems::ShowDragImage(const juce::Image& image)
{
    // Image equality compares the shared pixel data object, not the pixels, so repeated calls with
    // the same image cost little.
    if (! isDragAndDropActive() || image == m_ShownDragImage)
        return;
    m_ShownDragImage = image;
    setCurrentDragImage(juce::ScaledImage(image, 1.0));
}

void PGO2_DiscoveredOnlineSystems::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails&)
{
    ++m_DragSerial;
}
