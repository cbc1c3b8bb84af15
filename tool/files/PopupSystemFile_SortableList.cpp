/*
 * Scans the document folders on a background thread and shows the result as a sortable table.
 * StartBackgroundTask hands the folders to the task, which loads each document, adds an item to
 * m_Items and at the end calls TriggerUpdate; HandleThrottleUpdater then sorts, finds the picked
 * item again and refreshes the rows. Items and the pick are shared between the threads and are
 * touched only under m_Lock, while documents are loaded outside it so that painting need not wait
 * for the disk. Picks go to the model, which learns whether the row is usable.
 */
#include "tool/files/PopupSystemFile_SortableList.h"

#include "document/FactoryDefaultDocument.h"
#include "foundation/TarvikSettings.h"
#include "tool/pages/look/ToolImageIds.h"
#include "tool/shell/FolderProblems.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLookAndFeel.h"
#include "widgets/look/KLayoutManager.h"

const char* const PopupSystemFile_SortableList::DocumentExtension = ".rlns";
// Each scan deletes the library documents whose file name contains this text, in any letter case,
// so changing it changes which files are removed.
const char* const PopupSystemFile_SortableList::AutoSavedMarker = "auto-saved bf update";
const char* const PopupSystemFile_SortableList::NonAsciiText = "File name uses non ASCII characters";
const char* const PopupSystemFile_SortableList::UnreadableText = "Unreadable file";

namespace
{
constexpr int kNameHelpId = 9901;
constexpr int kDateHelpId = 9902;
constexpr int kRemoteHelpId = 9903;
constexpr int kMargin = 10;
constexpr int kButtonHeight = 35;
// The remote button starts 55 from the right edge and is 35 wide, so it ends 20 before that edge.
constexpr int kRemoteButtonInset = 55;
// The top margin of 10, the button height of 35 and a gap of 2.
constexpr int kListTop = 47;
constexpr int kStopTimeoutMs = 5000;

/** The documents directly in a folder, their extension matched without regard to case. */
juce::Array<juce::File> ListDocuments(const juce::File& folder)
{
    juce::Array<juce::File> found;
    // A missing folder gives an empty list, so the callers need no test of their own.
    if (! folder.isDirectory())
        return found;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFiles))
        if (entry.getFile().getFileExtension().equalsIgnoreCase(PopupSystemFile_SortableList::DocumentExtension))
            found.add(entry.getFile());
    // The directory iterator promises no order; sorting makes every scan add the files in the same
    // one.
    found.sort();
    return found;
}

bool IsLoadable(const juce::File& file)
{
    // Exact, unlike ListDocuments: "Rig.RLNS" is found there but skipped here.
    return file.getFileExtension() == PopupSystemFile_SortableList::DocumentExtension;
}

juce::Font RegularFont()
{
    // The fallback font keeps rows paintable when no layout manager exists.
    auto* layout = KLayoutManager::GetDefault();
    return layout != nullptr ? layout->m_FontRegular : juce::Font(17.5f);
}
} // namespace

//==============================================================================
PopupSystemFile_SortableList_Item::PopupSystemFile_SortableList_Item(const juce::File& file, const SystemFile& document,
                                                                     bool remote)
    : m_File(file), m_Name(document.m_SystemName), m_ModificationTime(document.m_ModificationTime),
      m_DateText(m_ModificationTime == 0 ? juce::String()
                                         : juce::Time(m_ModificationTime).toString(true, true, true, false)),
      m_ConfigurationHash(document.GetNativeModel().comparisonHash), m_Remote(remote),
      m_FactoryDefault(document.IsFactoryDefault()), m_PrintableName(IsPrintable(m_Name))
{
}

// Makes the row of a document that failed to load: the file name stands in for the system name,
// and time and hash are 0. An empty error is replaced by a general one, so such an item always
// carries a reason.
PopupSystemFile_SortableList_Item::PopupSystemFile_SortableList_Item(const juce::File& file,
                                                                     const juce::String& loadError, bool remote)
    : m_File(file), m_Name(file.getFileNameWithoutExtension()), m_ModificationTime(0), m_ConfigurationHash(0),
      m_Remote(remote), m_FactoryDefault(false), m_PrintableName(IsPrintable(m_Name)),
      m_LoadError(loadError.isNotEmpty() ? loadError : juce::String("The file cannot be read."))
{
}

bool PopupSystemFile_SortableList_Item::IsPrintable(const juce::String& name)
{
    // Accepts codes 32 to 126 only, so a name with an umlaut fails. An empty name passes.
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 32 || *p > 126)
            return false;
    return true;
}

//==============================================================================
int PopupSystemFile_SortableList::ItemComparator::compareElements(PopupSystemFile_SortableList_Item* left,
                                                                  PopupSystemFile_SortableList_Item* right) const
{
    // Decided before the direction is applied, so the factory default stays on top in descending
    // order too.
    if (left->m_FactoryDefault != right->m_FactoryDefault)
        return left->m_FactoryDefault ? -1 : 1;

    const auto byName = [&] {
        // Natural order without regard to case puts "Rig 2" before "rig 10". For equal names the
        // local document comes before the remote copy.
        const int order = left->m_Name.compareNatural(right->m_Name, false);
        if (order != 0 || left->m_Remote == right->m_Remote)
            return order;
        return left->m_Remote ? 1 : -1;
    };

    int result = 0;
    switch (m_Column)
    {
        case Column_None:
        case Column_Name: result = byName(); break;
        case Column_Date:
            // Equal times give 0, and the stable sort in HandleThrottleUpdater then leaves the two
            // rows in their former order.
            result = left->m_ModificationTime < right->m_ModificationTime
                         ? -1
                         : (left->m_ModificationTime > right->m_ModificationTime ? 1 : 0);
            break;
        // Remote copies come first, and rows of the same kind are ordered by name.
        case Column_Remote: result = left->m_Remote != right->m_Remote ? (left->m_Remote ? -1 : 1) : byName(); break;
        default: break;
    }
    // Negating reverses the tie-breaks as well: with descending names a remote copy stands before
    // the local document of the same name. The unsorted state is not reversed.
    return m_Descending && m_Column >= 0 ? -result : result;
}

//==============================================================================
PopupSystemFile_SortableList::BackgroundTask::BackgroundTask(PopupSystemFile_SortableList& list)
    : juce::Thread("PopupSystemFile_SortableList::BackgroundTask"), m_IncludeRemoteCopies(list.m_IncludeRemoteCopies),
      m_List(list)
{
}

void PopupSystemFile_SortableList::BackgroundTask::run()
{
    if (! m_Library.isDirectory())
        m_Library.createDirectory();

    // The factory default is written afresh each time, so the library always offers an intact one.
    const auto factory = m_Library.getChildFile(FactoryDefaultDocument::GetFileName());
    factory.replaceWithData(FactoryDefaultDocument::GetData(), FactoryDefaultDocument::GetSize());

    // Listed after the factory default is written, so that document is part of the result.
    m_LocalFiles = ListDocuments(m_Library);
    bool deleted = false;
    // The deletion stands first in the expression so that it runs for each match; with the
    // operands swapped, the first success would skip the rest. Upper-case extensions are included
    // here, since IsLoadable is not asked yet.
    for (const auto& file : m_LocalFiles)
        if (file.getFileName().containsIgnoreCase(AutoSavedMarker))
            deleted = file.deleteFile() || deleted;
    if (deleted)
        m_LocalFiles = ListDocuments(m_Library);

    m_RemoteFiles.clearQuick();
    if (m_IncludeRemoteCopies)
        m_RemoteFiles = ListDocuments(m_RemoteCache);

    {
        // The old pick survives this, because m_SelectedItem holds its own reference.
        // HandleThrottleUpdater later finds that it is no longer listed and drops it.
        const juce::ScopedLock lock(m_List.m_Lock);
        m_List.m_Items.clear();
    }

    bool appended = false;
    for (const auto& file : m_LocalFiles)
    {
        // Asked before each file, so a stop request waits for one document load at most.
        if (threadShouldExit())
            break;
        // The document loader takes the lower-case extension only; a refused load would start a new
        // system, which reads the settings, and those belong to the message thread.
        if (! IsLoadable(file))
            continue;
        SystemFile::Ptr document(new SystemFile());
        // A damaged document stays in the list, marked, so that the user finds it and learns why it does not
        // open.
        const bool loaded = document->LoadFromJSONFile(file, true);
        // Taken only after the load, for the short time of adding the item.
        const juce::ScopedLock lock(m_List.m_Lock);
        m_List.m_Items.add(loaded ? new PopupSystemFile_SortableList_Item(file, *document, false)
                                  : new PopupSystemFile_SortableList_Item(file, document->GetLastLoadError(), false));
        appended = true;
    }

    for (const auto& file : m_RemoteFiles)
    {
        if (threadShouldExit())
            break;
        if (! IsLoadable(file))
            continue;
        SystemFile::Ptr document(new SystemFile());
        const bool loaded = document->LoadFromJSONFile(file, false);
        const PopupSystemFile_SortableList_Item::Ptr item(
            loaded ? new PopupSystemFile_SortableList_Item(file, *document, true)
                   : new PopupSystemFile_SortableList_Item(file, document->GetLastLoadError(), true));
        const juce::ScopedLock lock(m_List.m_Lock);
        // Local documents are already listed, so a copy is measured against them and against the
        // copies added before it. With "Rig" and hash 5 listed, a copy "rig" with hash 5 is
        // dropped, while one with hash 7 stays because its configuration differs. An unreadable
        // copy has no hash to compare and is always listed.
        bool duplicate = false;
        for (auto* listed : m_List.m_Items)
            duplicate = duplicate
                        || (loaded && ! listed->IsUnreadable() && listed->m_Name.equalsIgnoreCase(item->m_Name)
                            && listed->m_ConfigurationHash == item->m_ConfigurationHash);
        if (! duplicate)
        {
            m_List.m_Items.add(item);
            appended = true;
        }
    }

    // One update for the whole scan; it is still asked for when the scan was cut short after some
    // items.
    if (appended)
        m_List.TriggerUpdate();
}

//==============================================================================
PopupSystemFile_SortableList::PopupSystemFile_SortableList(PopupSystemFile_SortableListModel* model,
                                                           bool includeRemoteCopies)
    : ThrottledUpdater("PopupSystemFile_SortableList", TTS_20ms), m_pModel(model),
      m_IncludeRemoteCopies(includeRemoteCopies), m_List(this), m_Task(*this)
{
    // The position of a button is its column number: painting, layout and buttonClicked index
    // m_SortButtons with the Column_ values, so this order must match them. A list without remote
    // copies has no third button.
    const int helpIds[] = { kNameHelpId, kDateHelpId, kRemoteHelpId };
    const int buttonCount = includeRemoteCopies ? 3 : 2;
    for (int i = 0; i < buttonCount; ++i)
    {
        auto* button =
            m_SortButtons.add(new KTextButton({}, CPID_Header_ButtonFg, CPID_Header_ButtonBkg, CPID_Header_DownButtonFg,
                                              CPID_Header_DownButtonBkg, helpIds[i], true));
        button->addListener(this);
        addAndMakeVisible(button);
    }

    m_AscendingIcon.addTriangle(9.0f, 0.0f, 18.0f, 15.0f, 0.0f, 15.0f);
    m_DescendingIcon.addTriangle(9.0f, 15.0f, 0.0f, 0.0f, 18.0f, 0.0f);
    m_UnsortedIcon.startNewSubPath(0.0f, 3.0f);
    m_UnsortedIcon.lineTo(0.0f, 0.0f);
    m_UnsortedIcon.lineTo(9.0f, 0.0f);
    m_UnsortedIcon.lineTo(9.0f, 3.0f);
    m_UnsortedIcon.closeSubPath();
    // Keeps the icons in their 18 x 15 box when they are scaled to the buttons.
    for (auto* icon : { &m_AscendingIcon, &m_DescendingIcon, &m_UnsortedIcon })
    {
        icon->startNewSubPath(0.0f, 0.0f);
        icon->startNewSubPath(18.0f, 15.0f);
    }

    m_List.content.m_RowHeight = RowHeight;
    m_List.content.m_ItemWidth = 0;
    m_List.setScrollBarsShown(true, false);
    addAndMakeVisible(m_List);

    // Both popups share the stored order, so a list with two buttons can receive the remote
    // column. No button is then marked, and the rows fall back to name order because none of them
    // is remote.
    TarvikSettings::GetFileDialogSortOrder(m_Comparator.m_Column, m_Comparator.m_Descending);
    _UpdateIcons();
}

PopupSystemFile_SortableList::~PopupSystemFile_SortableList()
{
    // Comes before the wait, since the ending scan can still call TriggerUpdate.
    _SetClosing();
    // The task uses this list's lock and items, so it has to end before they go.
    m_Task.stopThread(kStopTimeoutMs);
    const juce::ScopedLock lock(m_Lock);
    m_SelectedItem = nullptr;
    m_Items.clear();
}

void PopupSystemFile_SortableList::StartBackgroundTask()
{
    // The running task reads the two folder fields without a lock, so they may be written only
    // while it is stopped. A call during a scan therefore starts nothing.
    if (m_Task.isThreadRunning())
        return;
    // Read here, on the message thread, as the settings are.
    m_Task.m_Library = TarvikSettings::GetLibraryFolder();
    m_Task.m_RemoteCache = TarvikSettings::GetRemoteConfigurationCacheDirectory();
    // An empty path means there is no library to scan; the items stay as they are.
    if (m_Task.m_Library == juce::File())
        return;
    // An empty list alone would not tell why: the user learns once which folder failed. Told after the popup
    // is up, not inside its showing.
    if (! FolderProblems::IsReadableFolder(m_Task.m_Library))
        juce::MessageManager::callAsync([library = m_Task.m_Library] {
            // The lambda holds a copy of the folder and not the list, so it can run after the list
            // is gone.
            FolderProblems::ReportOnce(library, FolderProblems::Texts::LibraryUnreadable);
        });
    m_Task.startThread();
}

PopupSystemFile_SortableList_Item::Ptr PopupSystemFile_SortableList::GetSelectedItem() const
{
    const juce::ScopedLock lock(m_Lock);
    // The returned reference keeps the item valid after the lock is released, even if a scan
    // clears the list.
    return m_SelectedItem;
}

juce::ReferenceCountedArray<PopupSystemFile_SortableList_Item> PopupSystemFile_SortableList::GetItems() const
{
    const juce::ScopedLock lock(m_Lock);
    // Returns a copy of the array that shares the items, so the caller can walk it while a scan
    // changes the original.
    return m_Items;
}

int PopupSystemFile_SortableList::getListBoxItemCount()
{
    const juce::ScopedLock lock(m_Lock);
    return m_Items.size();
}

void PopupSystemFile_SortableList::paintListBoxItem(int index, juce::Graphics& g, int width, int height, int, int,
                                                    bool selected)
{
    const juce::ScopedLock lock(m_Lock);
    // The row may be gone since the count was read; an index out of range gives null. The raw
    // pointer holds until the end because the lock is kept for the whole painting.
    auto* item = m_Items[index].get();
    if (item == nullptr)
        return;

    juce::Colour text = findColour(selected ? CPID_SelectedWidgetContent_Fg : CPID_WidgetContent_Fg);
    g.fillAll(findColour(selected ? CPID_SelectedWidgetOptionContent_Bkg
                                  : (index % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1)));
    // Set after the selection colour, so a problem row keeps the error colour while selected.
    if (! item->m_PrintableName || item->IsUnreadable())
        text = findColour(CPID_Error);
    g.setColour(text);

    auto* nameButton = m_SortButtons[Column_Name];
    auto* dateButton = m_SortButtons[Column_Date];
    juce::Font listFont = RegularFont();
    listFont.setHeight(0.8f * (float) height);
    g.setFont(listFont);
    g.drawText(item->m_Name, kMargin, 0, nameButton->getWidth() - 2 * kMargin, height, juce::Justification::centredLeft,
               true);

    g.setFont(RegularFont());
    // The buttons are placed in this component but the row is drawn in the list, so the list's x
    // is taken off. At a width of 600 the date button starts at 372, and the text at 372 + 10 - 10
    // = 372 in the row.
    const int dateX = dateButton->getX() + kMargin - m_List.getX();
    const int dateWidth = dateButton->getWidth() - 2 * kMargin;
    // One text fits the date column, so the order decides: unreadable goes before a non-ASCII
    // name, and both before the date. The factory default shows no date.
    if (item->IsUnreadable())
        g.drawFittedText(juce::translate(UnreadableText), dateX, 0, dateWidth, height, juce::Justification::centredLeft,
                         1);
    else if (! item->m_PrintableName)
        g.drawFittedText(juce::translate(NonAsciiText), dateX, 0, dateWidth, height, juce::Justification::centredLeft,
                         1);
    else if (! item->m_FactoryDefault)
        g.drawText(item->m_DateText, dateX, 0, dateWidth, height, juce::Justification::centredLeft, true);

    // The third button is needed for the position and exists only in a list with remote copies.
    if (item->m_Remote && m_IncludeRemoteCopies)
    {
        auto* remoteButton = m_SortButtons[Column_Remote];
        if (auto* lookAndFeel = KLookAndFeel::GetDefault())
            if (auto drawable = lookAndFeel->GetImageResources().GetDrawable(IMG_OnlineSystems))
            {
                const int side = (int) (0.6f * (float) height);
                const int x = remoteButton->getX() - m_List.getX() + (remoteButton->getWidth() - side) / 2;
                drawable->setBounds(0, 0, side, side);
                drawable->replaceColour(text);
                // Puts the origin back after the icon, since setOrigin moves it for all later
                // drawing.
                juce::Graphics::ScopedSaveState state(g);
                g.setOrigin(x, (height - side) / 2);
                drawable->paintEntireComponent(g, true);
            }
    }
    juce::ignoreUnused(width);
}

bool PopupSystemFile_SortableList::notifyListBoxSelectionChanged(int index, bool doubleClick)
{
    bool usable = false;
    {
        const juce::ScopedLock lock(m_Lock);
        // An index outside the list gives null, which clears the pick and reports it as not
        // usable.
        m_SelectedItem = m_Items[index];
        usable = m_SelectedItem != nullptr && m_SelectedItem->m_PrintableName;
    }
    // Called after the lock is released, so the model's work does not hold up a running scan. The
    // pick is stored by then, and the model can read it with GetSelectedItem.
    if (m_pModel != nullptr)
        m_pModel->OnSortableListModelSelection(usable, doubleClick);
    return true;
}

void PopupSystemFile_SortableList::buttonClicked(KButtonBase* button)
{
    // A button that is not one of these gives -1.
    const int column = m_SortButtons.indexOf(dynamic_cast<KTextButton*>(button));
    if (column < 0)
        return;
    // Clicks on the same header go from ascending to descending to unsorted; another header starts
    // again at ascending.
    if (column == m_Comparator.m_Column)
    {
        if (m_Comparator.m_Descending)
        {
            m_Comparator.m_Column = Column_None;
            m_Comparator.m_Descending = false;
        }
        else
            m_Comparator.m_Descending = true;
    }
    else
    {
        m_Comparator.m_Column = column;
        m_Comparator.m_Descending = false;
    }
    TarvikSettings::SetFileDialogSortOrder(m_Comparator.m_Column, m_Comparator.m_Descending);
    _UpdateIcons();
    // Called directly, so the rows are in the new order as soon as the click is handled.
    HandleThrottleUpdater();
}

void PopupSystemFile_SortableList::_UpdateIcons()
{
    for (int i = 0; i < m_SortButtons.size(); ++i)
    {
        auto* button = m_SortButtons[i];
        const bool current = i == m_Comparator.m_Column;
        button->setToggleState(current);
        button->setPath(current ? (m_Comparator.m_Descending ? m_DescendingIcon : m_AscendingIcon) : m_UnsortedIcon,
                        kMargin, KTextButton::SM_Height);
    }
}

void PopupSystemFile_SortableList::HandleThrottleUpdater()
{
    bool forgotten = false;
    {
        const juce::ScopedLock lock(m_Lock);
        // The stable sort keeps equal rows in place, so repeated updates do not shuffle them.
        if (m_Items.size() >= 2)
            m_Items.sort(m_Comparator, true);

        // A re-sort moves the picked document, which keeps its selection wherever it now stands. A scan
        // made new items: the pick is forgotten and the user chooses again from what is listed now.
        const int row = m_Items.indexOf(m_SelectedItem.get());
        if (row < 0 && m_SelectedItem != nullptr)
        {
            m_SelectedItem = nullptr;
            forgotten = true;
        }
        // Set directly and not as a user's selection, so a row that has only moved is not reported
        // to the model as a new pick.
        m_List.content.m_SelectedIndex = row;
    }
    // Reported outside the lock and only when a pick was lost; the popups then disable their
    // button.
    if (forgotten && m_pModel != nullptr)
        m_pModel->OnSortableListModelSelection(false, false);
    // The item count may have changed, so the content is measured again before the list is laid
    // out and painted.
    m_List.content.UpdateSize(m_List.getMaximumVisibleWidth(), m_List.getMaximumVisibleHeight());
    m_List.resized();
    m_List.content.repaint();
}

void PopupSystemFile_SortableList::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // At a width of 600 the name button covers 10 to 370 and the date starts at 372. With remote
    // copies that button starts at 545 and the date is 545 - 2 - 372 = 171 wide; without them it
    // is 600 - 10 - 372 = 218.
    m_SortButtons[Column_Name]->setBounds(kMargin, kMargin, (int) (0.6 * W), kButtonHeight);
    const int dateX = m_SortButtons[Column_Name]->getRight() + 2;
    if (m_IncludeRemoteCopies)
    {
        m_SortButtons[Column_Remote]->setBounds(W - kRemoteButtonInset, kMargin, kButtonHeight, kButtonHeight);
        m_SortButtons[Column_Date]->setBounds(dateX, kMargin, m_SortButtons[Column_Remote]->getX() - 2 - dateX,
                                              kButtonHeight);
    }
    else
        m_SortButtons[Column_Date]->setBounds(dateX, kMargin, W - kMargin - dateX, kButtonHeight);
    // The scroll bar's thickness is added to the width, so the bar lies to the right of the rows'
    // 580. The height is H less the top of 47 and a bottom margin of 10.
    m_List.setBounds(kMargin, kListTop, W - 2 * kMargin + m_List.getScrollBarThickness(), H - 57);
}
