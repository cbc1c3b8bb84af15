#pragma once

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"
#include "widgets/lists/StackableListContainer.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PGO2_PhysicalNetwork;
class PGO2_System;
class PGO2_Device;

/** The left column of the online-systems page, "DISCOVERED ONLINE SYSTEMS": a stack of one section per
    physical network, the page's bulk-edit switch, and the container of every device drag (it paints the drag
    image and writes the description that a system card reads). The page fills it at each rebuild. Message
    thread only. */
class PGO2_DiscoveredOnlineSystems : public StackableListContainer,
                                     public juce::DragAndDropContainer,
                                     public KTitleBar::Listener
{
public:
    PGO2_DiscoveredOnlineSystems();
    ~PGO2_DiscoveredOnlineSystems() override;

    void visibilityChanged() override {}
    void OnTitleBar_ButtonClick(int buttonId) override;

    /** Starts a drag of the devices from a card of the physical network with that signature. */
    void DragDevices(PGO2_System* sourceCard, PGO2_Device* sourceTile,
                     const juce::ReferenceCountedArray<NetworkModelDevice>& devices, const juce::MouseEvent& event,
                     juce::int64 signature);

    /** The image of a drag of these devices, for a tile whose picture is pictureWidth wide and tileHeight high. */
    static juce::Image MakeDragImage(const juce::StringArray& deviceNames, int pictureWidth, int tileHeight);

    /** Takes every section out of the stack and deletes it (with its cards and tiles). */
    void DeleteSections();
    /** Appends a section to the owned list (not yet to the stack). */
    void AddSection(std::unique_ptr<PGO2_PhysicalNetwork> section);
    /** Stacks the owned sections in the given order, first one first; the list is reordered to match. */
    void StackSections(const juce::Array<PGO2_PhysicalNetwork*>& order);
    const juce::OwnedArray<PGO2_PhysicalNetwork>& GetSections() const noexcept { return m_Sections; }

    void SetSystemFile(SystemFile::Ptr document) { m_SystemFile = std::move(document); }
    const SystemFile::Ptr& GetSystemFile() const noexcept { return m_SystemFile; }
    bool IsBulkEdit() const noexcept { return m_BulkEdit; }

    /** The plain image of the drag in progress (the last one started). */
    const juce::Image& GetDragImage() const noexcept { return m_DragImage; }
    /** Shows an image as the image of the drag in progress; nothing when it is shown already or no drag runs. */
    void ShowDragImage(const juce::Image& image);
    /** Counts the drags: a new number when a drag starts and when it ends. Cards keep their drop verdict for
        one number. */
    int GetDragSerial() const noexcept { return m_DragSerial; }
    void dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details) override;

    static const char* const Title;
    static const char* const BulkEditText;
    static constexpr int HelpId = 7002;
    static constexpr int BulkEditHelpId = 7001;
    static constexpr int BulkEditButtonId = 1;
    static constexpr int MaxStackedCards = 4;

private:
    juce::OwnedArray<PGO2_PhysicalNetwork> m_Sections;
    SystemFile::Ptr m_SystemFile;
    bool m_BulkEdit = false;
    juce::Image m_DragImage;
    juce::Image m_ShownDragImage;
    int m_DragSerial = 0;

    JUCE_DECLARE_NON_COPYABLE(PGO2_DiscoveredOnlineSystems)
};
