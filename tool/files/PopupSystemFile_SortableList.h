#pragma once

#include "document/SystemFile.h"
#include "foundation/ThrottledUpdater.h"
#include "widgets/buttons/KTextButton.h"
#include "widgets/lists/MultiColumnList.h"
#include "widgets/lists/MultiColumnListBoxModel.h"

/** One document of the file list: the file and what the list shows of the document loaded from it. Built on
    the list's scan thread, then only read. */
class PopupSystemFile_SortableList_Item : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<PopupSystemFile_SortableList_Item>;

    PopupSystemFile_SortableList_Item(const juce::File& file, const SystemFile& document, bool remote);
    /** A file that does not load: listed under its file name, marked as unreadable, with the reason. */
    PopupSystemFile_SortableList_Item(const juce::File& file, const juce::String& loadError, bool remote);

    /** Every character is a code point from 32 to 126. */
    static bool IsPrintable(const juce::String& name);

    const juce::File m_File;
    const juce::String m_Name;
    const juce::int64 m_ModificationTime; // milliseconds since 1970; 0 when the document has none
    const juce::String m_DateText;
    const juce::uint32 m_ConfigurationHash;
    const bool m_Remote;
    const bool m_FactoryDefault;
    const bool m_PrintableName;
    const juce::String m_LoadError; // empty for a document that loaded
    bool IsUnreadable() const noexcept { return m_LoadError.isNotEmpty(); }
};

/** What the file list tells the popup that shows it. */
class PopupSystemFile_SortableListModel
{
public:
    virtual ~PopupSystemFile_SortableListModel() = default;
    /** The user selected a row: `usable` when it holds a document whose name can be used. */
    virtual void OnSortableListModelSelection(bool usable, bool doubleClick) = 0;
};

/** The sortable list of the library's documents (and, for the chooser, of the cached copies of other tool
    instances' configurations) shared by the open and save-as popups. A scan thread rewrites the factory
    default document, removes leftover "auto-saved bf update" files and loads every document; the list then
    sorts them by name, date or origin, with the factory default always first, and keeps the sort order in
    the settings. A re-sort keeps the picked document selected wherever it moves; a new scan forgets it.
    Lives on the message thread; the scan thread touches the items only under the lock. */
class PopupSystemFile_SortableList : public juce::Component,
                                     public KButtonBase::Listener,
                                     public MultiColumnListBoxModel,
                                     public ThrottledUpdater
{
public:
    enum Columns
    {
        Column_None = -1,
        Column_Name = 0,
        Column_Date = 1,
        Column_Remote = 2,
    };

    PopupSystemFile_SortableList(PopupSystemFile_SortableListModel* model, bool includeRemoteCopies);
    ~PopupSystemFile_SortableList() override;

    /** Starts a scan of the library folder (and the remote copies); nothing while one runs. */
    void StartBackgroundTask();
    bool IsScanning() const { return m_Task.isThreadRunning(); }

    /** The selected document, or null. */
    PopupSystemFile_SortableList_Item::Ptr GetSelectedItem() const;
    /** A copy of the items in their shown order. */
    juce::ReferenceCountedArray<PopupSystemFile_SortableList_Item> GetItems() const;

    int GetSortColumn() const noexcept { return m_Comparator.m_Column; }
    bool IsSortDescending() const noexcept { return m_Comparator.m_Descending; }

    // MultiColumnListBoxModel
    int getListBoxItemCount() override;
    void paintListBoxItem(int index, juce::Graphics& g, int width, int height, int column, int row,
                          bool selected) override;
    bool notifyListBoxSelectionChanged(int index, bool doubleClick) override;

    void buttonClicked(KButtonBase* button) override;
    void HandleThrottleUpdater() override;
    void resized() override;

    KTextButton& GetSortButton(int column) { return *m_SortButtons[column]; }
    MultiColumnList& GetList() noexcept { return m_List; }

    /** Orders the items: the factory default first, then by the column, reversed when descending. */
    class ItemComparator
    {
    public:
        int compareElements(PopupSystemFile_SortableList_Item* left, PopupSystemFile_SortableList_Item* right) const;

        int m_Column = Column_Name;
        bool m_Descending = true;
    };

    /** The extension of the documents the list shows. */
    static const char* const DocumentExtension;
    static const char* const AutoSavedMarker;
    static const char* const NonAsciiText;
    static const char* const UnreadableText;
    static constexpr int RowHeight = 35;

private:
    /** The scan: runs once per start on its own thread. */
    class BackgroundTask : public juce::Thread
    {
    public:
        explicit BackgroundTask(PopupSystemFile_SortableList& list);
        void run() override;

        juce::File m_Library;     // set on the message thread before each start
        juce::File m_RemoteCache; // the same
        bool m_IncludeRemoteCopies;
        juce::Array<juce::File> m_LocalFiles;
        juce::Array<juce::File> m_RemoteFiles;

    private:
        PopupSystemFile_SortableList& m_List;
    };

    void _UpdateIcons();
    void _Sort();

    PopupSystemFile_SortableListModel* m_pModel;
    const bool m_IncludeRemoteCopies;
    juce::OwnedArray<KTextButton> m_SortButtons;
    juce::Path m_AscendingIcon;
    juce::Path m_DescendingIcon;
    juce::Path m_UnsortedIcon;
    MultiColumnList m_List;
    mutable juce::CriticalSection m_Lock; // guards m_Items and m_SelectedItem
    juce::ReferenceCountedArray<PopupSystemFile_SortableList_Item> m_Items;
    // The picked document itself, not its row: rows move under it when the list is sorted.
    PopupSystemFile_SortableList_Item::Ptr m_SelectedItem;
    ItemComparator m_Comparator;
    BackgroundTask m_Task;

    JUCE_DECLARE_NON_COPYABLE(PopupSystemFile_SortableList)
};
