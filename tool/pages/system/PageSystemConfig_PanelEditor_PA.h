#pragma once

#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"
#include "widgets/grid/KGrid.h"
#include "widgets/help/HelpHandler.h"
#include "widgets/look/KLabel.h"
#include "widgets/markup/EnhancedTextViewer.h"

/** The hosted editor of a network audio output (public address): shows, read only, the stream description,
    stream name and channel that the next build of the document gives it, for the user to copy into the
    receiving equipment. It never changes the document. Message thread. */
class PageSystemConfig_PanelEditor_PA : public PageSystemConfig_PanelEditor_Base
{
public:
    PageSystemConfig_PanelEditor_PA();
    ~PageSystemConfig_PanelEditor_PA() override;

    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void resized() override;

    void _UpdateContent();

    /** A read-only text field whose menu offers only copying. */
    class TextEditorWithCustomPopupMenu : public juce::TextEditor
    {
    public:
        enum MenuIds
        {
            CopySelection = 4100,
            CopyAll = 8192
        };

        TextEditorWithCustomPopupMenu();
        /** Shows the text; "Copy all" copies it as given, line ends included (the field shows them as "\n"). */
        void SetContent(const juce::String& content);
        const juce::String& GetContent() const noexcept { return m_Content; }
        void addPopupMenuItems(juce::PopupMenu& menu, const juce::MouseEvent* event) override;
        void performPopupMenuAction(int menuItemId) override;

    private:
        juce::String m_Content;
    };

    /** A captioned read-only text row. */
    class GText : public KGridCell
    {
    public:
        GText(const juce::String& caption, int helpId, int expectedHeight, bool multiLine);
        int GetExpectedHeight(int) override { return m_ExpectedHeight; }
        void SetSelected(bool) override {}
        void resized() override;
        const juce::String& GetFullText() const noexcept { return text.GetContent(); }

        HelpHandler helpHandler;
        KLabel captionLabel;
        TextEditorWithCustomPopupMenu text;

    private:
        int m_ExpectedHeight;
    };

    class GSDP : public GText
    {
    public:
        GSDP();
    };

    class GStreamName : public GText
    {
    public:
        GStreamName();
    };

    class GChannel : public GText
    {
    public:
        GChannel();
        void resized() override;
    };

    class GWarning : public KGridCell
    {
    public:
        GWarning();
        int GetExpectedHeight(int) override { return 195; }
        void SetSelected(bool) override {}
        void resized() override;

        EnhancedTextViewer viewer { 1.0f };
    };

    const KPublicAddress::Ptr& GetItem() const noexcept { return m_Item; }
    GSDP& GetSDP() noexcept { return m_SDP; }
    GStreamName& GetStreamName() noexcept { return m_StreamName; }
    GChannel& GetChannel() noexcept { return m_Channel; }
    GWarning& GetWarning() noexcept { return m_Warning; }

private:
    SystemFile::Ptr m_SystemFile;
    KPublicAddress::Ptr m_Item;
    GSDP m_SDP;
    GWarning m_Warning;
    GStreamName m_StreamName;
    GChannel m_Channel;
    KGrid m_Grid;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_PA)
};
