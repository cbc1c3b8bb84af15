#pragma once

#include "foundation/MessageHandler.h"
#include "tool/settings/PopupSettings_InterfaceSelection.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/lists/VariableHeightItemListBox.h"
#include "widgets/lists/VariableHeightItemListBoxModel.h"
#include "widgets/popups/PopupContentBase.h"

#include <memory>

class PopupSettings_LibraryPath;

/** One row of the preferences: a title bar that opens and closes the section, and the section's page below
    it. The page belongs to the popup. Message thread. */
class PopupSettingsItem : public VariableHeightItemBase, public KTitleBar::Listener
{
public:
    PopupSettingsItem();
    ~PopupSettingsItem() override;

    /** Shows this page (replacing the previous one) under that title. */
    void SetPage(juce::Component* page, const juce::String& title);

    int GetExpectedHeight(int width) override;
    void resized() override;
    void OnTitleBar_ToggleOpenState() override;

    bool IsOpen() const;
    KTitleBar& GetTitleBar() noexcept { return m_TitleBar; }
    juce::Component* GetPage() const noexcept { return m_pPage; }

private:
    KTitleBar m_TitleBar;
    juce::Component* m_pPage = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PopupSettingsItem)
};

/** The tool's preferences, titled "TARVIK PREFERENCES": one collapsible section per settings page (library
    folder, network interfaces, user interface and, in working modes 3 and 4, developer values). The pages are
    built each time it opens, so each opening starts from the stored settings. While it is open the network
    model is disconnected (the owner's suspend step); closing stores the interface selection and reconnects
    (the owner's resume step). The main component creates it once. Message thread. */
class PopupSettings : public PopupContentBase, public VariableHeightItemListBoxModel, public MessageHandler
{
public:
    /** The steps the popup asks of the main component around its showing. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** The network model disconnects and stays disconnected while the popup is open. */
        virtual void OnAppSuspended() = 0;
        /** The network model reconnects on the stored interfaces. */
        virtual void OnAppResumed() = 0;
    };

    /** The owner may be null (nothing is suspended then). */
    explicit PopupSettings(Owner* owner);
    ~PopupSettings() override;

    void OnShow() override;
    void OnClose() override;
    juce::String GetTitle() override;
    void GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height) override;
    int GetFooterButtonCount() override { return 1; }
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override { return index; }
    int GetHelpOverlayID() override { return 6; }

    void resized() override;

    int GetNumRows() override { return m_Pages.size(); }
    VariableHeightItemBase* RefreshComponentForRow(int row, bool selected, VariableHeightItemBase* existing) override;

    /** The host's adapters changed: the interface page lists them again. */
    void OnMessage(MessageBaseClass* message) override;

    /** Lets the list box lay its rows out again (a page changed its height). */
    void RefreshList();

    bool IsOpen() const noexcept { return ! m_Pages.isEmpty(); }
    VariableHeightItemListBox& GetListBox() noexcept { return m_ListBox; }
    juce::Component* GetPage(int index) const noexcept { return m_Pages[index]; }
    const juce::StringArray& GetPageTitles() const noexcept { return m_PageTitles; }
    PopupSettings_InterfaceSelection* GetInterfacePage() const noexcept { return m_pInterfacePage; }
    PopupSettings_LibraryPath* GetLibraryPage() const noexcept { return m_pLibraryPage; }

    /** How the interface page lists the host's interfaces; the engine's listing when empty. */
    PopupSettings_InterfaceSelection::InterfaceFinder m_FindInterfaces;

private:
    void _AddPage(juce::Component* page, const juce::String& title);
    void _DeletePages();

    Owner* const m_pOwner;
    VariableHeightItemListBox m_ListBox { "PopupSettings" };
    juce::OwnedArray<juce::Component> m_Pages;
    juce::StringArray m_PageTitles;
    PopupSettings_InterfaceSelection* m_pInterfacePage = nullptr;
    PopupSettings_LibraryPath* m_pLibraryPage = nullptr;

    JUCE_DECLARE_NON_COPYABLE(PopupSettings)
};
