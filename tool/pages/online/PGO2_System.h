#pragma once

#include "document/SystemFile.h"
#include "network/NetworkModelDevice.h"
#include "network/RemoteSystemFileCache.h"
#include "widgets/lists/StackableList.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PGO2_Device;
class PGO2_DiscoveredOnlineSystems;

/** A system card: the online devices of one physical network that announce one system name, one tile each.
    The card of the open document's system (the current one) takes devices dropped on it and offers UPDATE
    SYSTEM; any other card offers MAKE CURRENT. Made by its section, reused for its row until the next page
    rebuild. Message thread only. */
class PGO2_System : public VariableHeightItemBase,
                    public VariableHeightItemListBoxModel,
                    public juce::DragAndDropTarget,
                    public KTitleBar::Listener,
                    public juce::AsyncUpdater
{
public:
    /** The strip above the tiles in bulk-edit mode; its controls come with the bulk actions. */
    class BulkEditBar : public juce::Component
    {
    public:
        BulkEditBar();
        void paint(juce::Graphics& g) override;
        static constexpr int Height = 35;
    };

    PGO2_System();
    ~PGO2_System() override;

    /** Takes the row's values from the section and schedules the reload of the devices. */
    void Update(juce::int64 signature, const juce::String& systemName, bool current, bool bulkEdit, bool activeNetwork,
                SystemFile::Ptr document, int titleColourIndex, int row);

    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    int GetExpectedHeight(int width) override;

    int GetNumRows() override;
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    void OnTitleBar_ButtonClick(int buttonId) override;
    void handleAsyncUpdate() override;

    /** Ticks or unticks a device for the bulk actions. */
    void toggleSelection(NetworkModelDevice* device);
    /** Drags the selection, or only the tile's device when nothing is selected. */
    void DragSelectedDevices(PGO2_Device* tile, const juce::MouseEvent& event);

    /** What MAKE CURRENT opens when the card's devices announce `name`, with `document` open and `newest` the
        newest remote copy of that name (or null): nothing when the system is open and no newer copy exists,
        otherwise the library file or the remote copy, whichever is newer (the library file on a tie). */
    struct OpenRequest
    {
        bool open = false;
        juce::File file;
        bool remoteCopy = false;
    };
    static OpenRequest DecideMakeCurrent(const juce::String& name, const SystemFile* document, const RSFCItem* newest);

    /** The warning text of a refused drop naming the models. */
    static juce::String MakeUnsupportedText(const juce::StringArray& models);
    /** The model text of a device type in the drop warning. */
    static juce::String GetModelText(int deviceType);

    void _RebuildContent();
    void _UpdateToolBarButtons();
    void _CheckUpdateSystemsButtonVisibility();

    const juce::String& GetSystemName() const noexcept { return m_SystemName; }
    bool IsCurrent() const noexcept { return m_Current; }
    const SystemFile::Ptr& GetDocument() const noexcept { return m_SystemFile; }
    const juce::ReferenceCountedArray<NetworkModelDevice>& GetDevices() const noexcept { return m_Devices; }
    const juce::ReferenceCountedArray<NetworkModelDevice>& GetPendingDrop() const noexcept { return m_PendingDrop; }
    const juce::ReferenceCountedArray<NetworkModelDevice>& GetSelection() const noexcept { return m_Selection; }
    /** The image the last refused drop check made (null when the last check accepted). */
    const juce::Image& GetWarningImage() const noexcept { return m_WarningImage; }
    /** The text drawn on that image. */
    const juce::String& GetWarningText() const noexcept { return m_WarningText; }
    StackableList& GetList() noexcept { return m_List; }

    static const char* const EmptyListText;
    static const char* const MakeCurrentText;
    static const char* const UpdateSystemText;
    static const char* const FactoryDefaultPrefix;
    static const char* const CurrentSystemPrefix;
    static const char* const UnsupportedText;
    static const char* const DeviceText;
    static constexpr int MakeCurrentButtonId = 1;
    static constexpr int UpdateSystemButtonId = 2;
    static constexpr int MakeCurrentHelpId = 7052;
    static constexpr int UpdateSystemHelpId = 7053;
    static constexpr int TitleBarHeight = 24;
    static constexpr int TitleIndent = 28;
    static constexpr int ButtonWidth = 120;

private:
    void _MakeCurrent();
    /** The drop check proper: fills the pending list, or makes the warning image. */
    void _CheckDrop(const SourceDetails& details);
    PGO2_DiscoveredOnlineSystems* _FindDiscoveredSystems() const;
    void _AutoScroll(const SourceDetails& details);

    juce::int64 m_Signature = 0;
    juce::String m_SystemName;
    bool m_Current = false;
    bool m_ActiveNetwork = false;
    bool m_BulkEdit = false;
    SystemFile::Ptr m_SystemFile;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Devices;
    juce::ReferenceCountedArray<NetworkModelDevice> m_Selection;
    juce::ReferenceCountedArray<NetworkModelDevice> m_PendingDrop;
    bool m_DragHover = false;

    // The verdict of the drop check for one drag (the list's drag number): JUCE asks at every mouse move.
    int m_CheckedDragSerial = -1;
    juce::ReferenceCountedArray<NetworkModelDevice> m_AcceptedDrop;
    juce::Image m_WarningImage;
    juce::String m_WarningText;

    StackableList m_List { "PGO2_System" };
    BulkEditBar m_BulkEditBar;

    JUCE_DECLARE_NON_COPYABLE(PGO2_System)
};
