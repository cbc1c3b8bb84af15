#pragma once

#include <functional>

#include "content/KorvaneCache.h"
#include "widgets/markup/HTMLEditor.h"
#include "widgets/popups/PopupContentBase.h"

/** The tool's news as the hub downloaded them, and the offer to open a newer installer of the tool. The main
    component shows it on request and whenever the news changed since they were last seen in the working
    mode. Reads the content cache after its change message. Message thread. */
class PopupNews : public PopupContentBase
{
public:
    /** The cache is borrowed and may be null. */
    explicit PopupNews(KorvaneCache* cache);
    ~PopupNews() override;

    juce::String GetTitle() override { return juce::translate("News and Updates"); }
    void GetExpectedSize(int, int, int&, int&) override {}
    int GetFooterButtonCount() override;
    juce::String GetFooterButtonText(int index) override;
    int OnFooterButton(int index) override;
    void OnShow() override {}
    void OnClose() override {}
    void resized() override;

    /** Shows the current news; true when they differ from those last seen in this working mode. */
    bool DetermineIfNewVersionAvailable();

    /** The 32-bit hash the seen news are remembered by. */
    static juce::uint32 HashText(const juce::String& text);

    HTMLEditor& GetViewer() noexcept { return m_Viewer; }
    const juce::String& GetText() const noexcept { return m_Text; }

    /** Opens an installer with the system's default handler unless replaced. */
    std::function<void(const juce::File&)> m_OpenInstaller;

    static constexpr int NewsItemID = 3;
    static constexpr int ToolItemID = 10;
    static constexpr const char* RunningVersion = "2.05.0030";
    static constexpr int TextColourID = 46;
    /** The one line shown when the cache holds no news. */
    static const char* const NoNewsText;

private:
    void _RefreshPopupLayer();
    /** The tool's installer entry when it is newer than the running program, else null. */
    const KC_Entry* _FindUpdate(int* entryIndex = nullptr, const KC_SoftwareItem** item = nullptr) const;

    KorvaneCache* const m_pCache;
    HTMLEditor m_Viewer { nullptr, false, nullptr };
    juce::String m_Text;

    JUCE_DECLARE_NON_COPYABLE(PopupNews)
};
