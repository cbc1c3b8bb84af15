/*
 * Builds the preferences popup as a list of collapsible rows and runs its opening and closing
 * sequence. OnShow suspends the owner, creates the pages and updates the list box, which gets its
 * rows from RefreshComponentForRow. OnClose takes the results out of the pages, deletes them and
 * lets the owner resume. m_Pages owns the pages and m_PageTitles holds their titles at the same
 * index, while the rows keep plain pointers, so a row has to let go before its page is deleted. A
 * non-empty m_Pages is what counts as open.
 */
#include "tool/settings/PopupSettings.h"

#include "foundation/MessageBaseClass.h"
#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "network/NetworkModelMessageTypes.h"
#include "tool/settings/PopupSettings_DevModeSettings.h"
#include "tool/settings/PopupSettings_InterfaceSelection.h"
#include "tool/settings/PopupSettings_LibraryPath.h"
#include "tool/settings/PopupSettings_UserInterfaceSettings.h"

namespace
{
namespace Texts
{
const char* const title = "TARVIK PREFERENCES";
const char* const close = "CLOSE";
const char* const libraryTitle = "Library Location";
const char* const interfacesTitle = "Network Interface Selection";
const char* const userInterfaceTitle = "User Interface Settings";
const char* const developerTitle = "Developer Mode Advanced Settings";
} // namespace Texts

constexpr int kItemSpacing = 7;

// Without a monitor instance the mode counts as WM_HardProduction, so the developer section is
// left out.
bool IsDeveloperMode()
{
    const auto mode = WorkingModeMonitor::m_pInstance != nullptr ? WorkingModeMonitor::m_pInstance->GetWorkingMode()
                                                                 : WM_HardProduction;
    return mode == WM_Development || mode == WM_AppCoding;
}
} // namespace

//==============================================================================
PopupSettingsItem::PopupSettingsItem() : m_TitleBar(0)
{
    m_TitleBar.m_OpenCloseButton.setVisible(true);
    m_TitleBar.m_OpenCloseButton.setToggleState(true);
    m_TitleBar.addListener(this);
    addAndMakeVisible(m_TitleBar);
}

// Reads the page's parent, so the page must still exist here or have been taken away with
// SetPage(nullptr, {}) before.
PopupSettingsItem::~PopupSettingsItem()
{
    m_TitleBar.removeListener(this);
    // The page belongs to the popup: it only leaves the row.
    if (m_pPage != nullptr && m_pPage->getParentComponent() == this)
        removeChildComponent(m_pPage);
}

void PopupSettingsItem::SetPage(juce::Component* page, const juce::String& title)
{
    if (m_pPage != page)
    {
        // Adding a page to another row moves it there, so the old page may no longer be a child of
        // this one.
        if (m_pPage != nullptr && m_pPage->getParentComponent() == this)
            removeChildComponent(m_pPage);
        m_pPage = page;
        if (m_pPage != nullptr)
            addAndMakeVisible(m_pPage);
    }
    // Done for an unchanged page too, so that its visibility follows the toggle button after a
    // refresh.
    if (m_pPage != nullptr)
        m_pPage->setVisible(IsOpen());
    m_TitleBar.m_Title = title;
    // A page that was just added lies above the bar, so the bar is raised again.
    m_TitleBar.toFront(false);
    m_TitleBar.repaint();
}

bool PopupSettingsItem::IsOpen() const
{
    return m_TitleBar.m_OpenCloseButton.getToggleState();
}

// The width is not used. With a bar of 35 and a page of 70, an open row asks for 35 + 70 + 7 = 112
// and a closed one for 35 + 7 = 42.
int PopupSettingsItem::GetExpectedHeight(int)
{
    const int bar = m_TitleBar.GetPreferredHeight() > 0 ? m_TitleBar.GetPreferredHeight() : 35;
    const int page = IsOpen() && m_pPage != nullptr ? m_pPage->getHeight() : 0;
    return bar + page + kItemSpacing;
}

void PopupSettingsItem::resized()
{
    const int t = juce::jmin(getHeight(), m_TitleBar.GetPreferredHeight());
    m_TitleBar.setBounds(0, 0, getWidth(), t);
    if (m_pPage != nullptr)
    {
        // The page gets the row's width but keeps the height it chose itself, which
        // GetExpectedHeight counts.
        m_pPage->setBounds(0, t, getWidth(), m_pPage->getHeight());
        // A closed section shows nothing of its page in the gap below its title bar.
        m_pPage->setVisible(IsOpen());
    }
    m_TitleBar.toFront(false);
}

void PopupSettingsItem::OnTitleBar_ToggleOpenState()
{
    auto& chevron = m_TitleBar.m_OpenCloseButton;
    // Flipped before the list box recalculates, because IsOpen, and through it GetExpectedHeight,
    // reads this state.
    chevron.setToggleState(! chevron.getToggleState());
    if (auto* listBox = findParentComponentOfClass<VariableHeightItemListBox>())
        listBox->RecalcViewportSize();
}

//==============================================================================
PopupSettings::PopupSettings(Owner* owner)
    : MessageHandler({ NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange }), m_pOwner(owner)
{
    m_ListBox.m_Model = this;
    addAndMakeVisible(m_ListBox);
}

PopupSettings::~PopupSettings()
{
    m_ListBox.m_Model = nullptr;
    // Rows before pages: a row only borrows its page.
    m_ListBox.UpdateContent();
    _DeletePages();
}

juce::String PopupSettings::GetTitle()
{
    return juce::translate(Texts::title);
}

// Leaves both sizes as the caller set them.
void PopupSettings::GetExpectedSize(int, int, int&, int&) {}

juce::String PopupSettings::GetFooterButtonText(int)
{
    return juce::translate(Texts::close);
}

// m_Pages takes ownership. Both arrays must grow together, since row i shows page i under title i.
void PopupSettings::_AddPage(juce::Component* page, const juce::String& title)
{
    m_Pages.add(page);
    m_PageTitles.add(title);
}

void PopupSettings::OnShow()
{
    // A message box over the popup makes it the top page again when it closes: the pages stay as they are.
    if (IsOpen())
        return;

    // Comes before the pages are built, so the interface page starts its own listeners after the
    // suspend step.
    if (m_pOwner != nullptr)
        m_pOwner->OnAppSuspended();

    m_pLibraryPage = new PopupSettings_LibraryPath();
    _AddPage(m_pLibraryPage, Texts::libraryTitle);
    // This constructor already calls RefreshList through the popup pointer, at a time when m_Pages
    // holds just the library page and m_pInterfacePage is still null.
    m_pInterfacePage = new PopupSettings_InterfaceSelection(this, m_FindInterfaces);
    _AddPage(m_pInterfacePage, Texts::interfacesTitle);
    _AddPage(new PopupSettings_UserInterfaceSettings(), Texts::userInterfaceTitle);
    if (IsDeveloperMode())
        _AddPage(new PopupSettings_DevModeSettings(), Texts::developerTitle);

    m_ListBox.UpdateContent();
}

void PopupSettings::OnClose()
{
    if (! IsOpen())
        return;

    // The ticks are read from the live page, and stored before OnAppResumed, which reconnects on
    // the stored interfaces.
    if (m_pInterfacePage != nullptr)
        TarvikSettings::SetNetworkInterfacesOff(m_pInterfacePage->GetSelectionToStore());

    // Kept as a copy, because the page is deleted before the message box is shown.
    juce::String refusedLibrary;
    if (m_pLibraryPage != nullptr)
        refusedLibrary = m_pLibraryPage->Commit();

    _DeletePages();

    if (m_pOwner != nullptr)
        m_pOwner->OnAppResumed();

    // The popup is still leaving the view: the box comes once it has.
    if (refusedLibrary.isNotEmpty())
        juce::MessageManager::callAsync([refusedLibrary] { PopupSettings_LibraryPath::ShowRefusal(refusedLibrary); });
}

void PopupSettings::_DeletePages()
{
    // These two only point into m_Pages, so they are cleared before the pages go.
    m_pInterfacePage = nullptr;
    m_pLibraryPage = nullptr;
    // The rows let go of their pages first.
    for (int i = 0; i < m_ListBox.GetNumRowComponents(); ++i)
        if (auto* item = dynamic_cast<PopupSettingsItem*>(m_ListBox.GetRowComponent(i)))
            item->SetPage(nullptr, {});
    // The array owns the pages, so remove deletes them, last to first. Once it is empty IsOpen is
    // false and GetNumRows gives 0 to the update below.
    for (int i = m_Pages.size(); --i >= 0;)
        m_Pages.remove(i);
    m_PageTitles.clear();
    m_ListBox.UpdateContent();
}

void PopupSettings::resized()
{
    m_ListBox.setBounds(getLocalBounds());
}

// Reuses the row it is handed if that is a PopupSettingsItem; otherwise it deletes it (harmless
// for null) and makes a new one. The open state lives in the row's title bar, so a reused row
// keeps it when its page changes.
VariableHeightItemBase* PopupSettings::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    auto* item = dynamic_cast<PopupSettingsItem*>(existing);
    if (item == nullptr)
    {
        delete existing;
        item = new PopupSettingsItem();
    }
    item->SetPage(m_Pages[row], m_PageTitles[row]);
    return item;
}

// While the popup is closed m_pInterfacePage is null and the message is dropped; the next OnShow
// lists the adapters afresh.
void PopupSettings::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == NetworkModelMessageTypes::NetworkAdapterChangeDetectorOnChange
        && m_pInterfacePage != nullptr)
        m_pInterfacePage->UpdateInterfaceList();
}

void PopupSettings::RefreshList()
{
    m_ListBox.UpdateContent();
}
