#pragma once

#include "widgets/buttons/KTextButton.h"
#include "widgets/lists/VariableHeightItemBase.h"
#include "widgets/markup/HTMLEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** One card of a content panel: an optional picture with three header lines, the current release note or
    news text, an optional "History" toggle that shows the older notes, and the "Open" and "Install"/"Update"
    buttons, which only post their bus message with the card's id. Message thread only. */
class ReleaseNote : public VariableHeightItemBase, public KButtonBase::Listener, public juce::AsyncUpdater
{
public:
    /** Flags of Update. */
    enum Flags
    {
        RNF_Installed = 1,         ///< "Open"
        RNF_CanInstall = 2,        ///< "Install"
        RNF_UpdateAvailable = 0x40 ///< "Update"
    };

    /** The most characters of a text (current or history) a card shows; the rest is cut with a note. */
    static constexpr int MaxTextLength = 1024 * 1024;
    static const char* const CutNote;

    /** The picture source is borrowed and may be null (no pictures at all). */
    ReleaseNote(int baseFontSize, juce::Colour background, IHTMLEditor_ResourceCache* pictures = nullptr);
    ~ReleaseNote() override;

    void Update(const juce::String& text, const juce::String& history, const juce::Image& image,
                const juce::String& title, const juce::String& subtitle, const juce::String& info, int id, int flags);

    void paint(juce::Graphics& g) override;
    void resized() override;
    int GetExpectedHeight(int width) override;
    void buttonClicked(KButtonBase* button) override;
    void handleAsyncUpdate() override;

    /** A text as a card shows it: cut after MaxTextLength characters, with CutNote after it. */
    static juce::String LimitText(const juce::String& text);

    int GetID() const noexcept { return m_ID; }
    int GetImageStrip() const noexcept { return m_ImageStrip; }
    juce::Colour GetBackground() const noexcept { return m_Background; }
    const juce::String& GetTitle() const noexcept { return m_Title; }
    KTextButton& GetOpenButton() noexcept { return m_OpenButton; }
    KTextButton& GetActionButton() noexcept { return *m_pActionButton; }
    KTextButton& GetHistoryButton() noexcept { return m_HistoryButton; }
    HTMLEditor& GetBodyViewer() noexcept { return m_BodyViewer; }
    HTMLEditor& GetHistoryViewer() noexcept { return m_HistoryViewer; }
    bool IsUpdatePending() const noexcept { return m_bPendingUpdate; }

private:
    void _UpdateContent();
    void _Relayout();
    int _ButtonWidth() const;
    void _MakeActionButton(bool update);
    juce::Font _HeadingFont() const;
    juce::Font _TextFont() const;

    const juce::Colour m_Background;
    juce::String m_Text, m_History, m_Title, m_Subtitle, m_Info;
    juce::Image m_Image;
    int m_ID = 0;
    int m_ImageStrip = 0;
    KTextButton m_OpenButton;
    std::unique_ptr<KTextButton> m_pActionButton; // made again when its caption changes
    KTextButton m_HistoryButton;
    HTMLEditor m_BodyViewer;
    HTMLEditor m_HistoryViewer;
    bool m_bPendingUpdate = true;

    JUCE_DECLARE_NON_COPYABLE(ReleaseNote)
};
