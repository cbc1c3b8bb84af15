#pragma once

#include "widgets/buttons/SVGButton.h"

class MultiTarvikManager;

/** The main menu: a full-window overlay that dims the window, repeats the menu button over the header's and
    shows the title beside it, and runs one popup menu of file, news, support, network, preference and quit
    commands (with an advanced sub-menu in the developer working modes). Every command becomes a bus message;
    only quitting acts at once. The main component owns one, hidden until Show. Message thread only. */
class MainMenu : public juce::Component
{
public:
    /** What the menu reads of its owner, the main component. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        /** The manager of the open document, or null. */
        virtual MultiTarvikManager* GetMultiTarvikManager() = 0;
    };

    /** The commands by menu id. */
    enum ItemIds
    {
        ID_New = 1,
        ID_Open = 2,
        ID_Save = 4,
        ID_SaveAs = 6,
        ID_Preferences = 7,
        ID_AdvancedNetworkSettings = 8,
        ID_News = 9,
        ID_SupportRequest = 10,
        ID_Quit = 99,
        ID_AdvancedMode = 200,
        ID_ExportToCFile = 201,
        ID_LoadExternalHelp = 202,
        ID_ResetToDefaultHelp = 203,
        ID_ShowDiagnostics = 207,
    };

    /** One row of the menu as it is built for the current state: what the user sees. */
    struct Entry
    {
        int id = 0; // 0: a separator
        juce::String text;
        juce::String shortcut;
        bool enabled = true;
        bool ticked = false;
        bool advanced = false; // in the advanced sub-menu
    };

    /** The title text: "Tarvik " and the version. */
    MainMenu(Owner* owner, const juce::String& version);
    ~MainMenu() override;

    /** Builds the menu for the current state, runs it until the user chooses or dismisses it, acts on the
        choice and hides the overlay. */
    void Show();

    /** The rows Show would offer now, the advanced sub-menu's first. */
    juce::Array<Entry> BuildEntries();

    /** Acts on a chosen id as Show does: posts the command and writes its log line. */
    void OnItemChosen(int id);

    void resized() override;
    void paint(juce::Graphics& g) override;

    SVGButton& GetMenuButton() noexcept { return m_MenuButton; }
    juce::Rectangle<int> GetTitleArea() const noexcept { return m_TitleArea; }
    const juce::String& GetTitle() const noexcept { return m_Title; }

    /** Called instead of stopping the message loop for the quit item (tests). */
    std::function<void()> m_OnQuit;

    struct Texts
    {
        static const char* const AdvancedOptions;
        static const char* const AdvancedModeOn;
        static const char* const AdvancedModeOff;
    };

private:
    bool _IsOpenEnabled() const;

    Owner* m_pOwner;
    SVGButton m_MenuButton;
    juce::String m_Title;
    juce::String m_Subtitle;
    juce::Rectangle<int> m_TitleArea;

    JUCE_DECLARE_NON_COPYABLE(MainMenu)
};
