#pragma once

#include "foundation/MessageHandler.h"
#include "model/config/KInterconnectPatch.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch.h"
#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch.h"
#include "widgets/buttons/KTitleBar.h"
#include "widgets/grid/KIntEditorGridCell.h"
#include "widgets/grid/RadioButtonsGridCell.h"

/** The connect-patch editor of the item list's editor frame: a viewport over its content (type, Oltrix patch
    id, the audio and the control patch under their title bars). Every edit is written at once into the patch;
    the page's reload then shows it. Message thread. */
class PageRoleIOConfig_PanelEditor_InterconnectPatch : public PageRoleIOConfig_PanelEditor_Base, public EditionCallback
{
public:
    PageRoleIOConfig_PanelEditor_InterconnectPatch();
    ~PageRoleIOConfig_PanelEditor_InterconnectPatch() override;

    /** Keeps the item when it is a connect patch (else none) and loads the content with it. */
    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    /** While the patch id shows: false with the reasons when it is out of range or another Oltrix patch's. */
    bool CanBeDeactivated(juce::String& reason) override;
    /** Loads the kept patch into the content again. */
    void UpdateFromDocument() override;
    void SetEditablePartsEnabled(bool enabled) override;
    /** The type buttons or the patch-id editor changed. */
    void OnChange(EditionCallbackSource* source) override;
    void resized() override;

    class Content : public juce::Component, public KTitleBar::Listener, public MessageHandler
    {
    public:
        explicit Content(PageRoleIOConfig_PanelEditor_InterconnectPatch& editor);
        ~Content() override;

        /** Loads the patch (none allowed) into the content. Never writes. */
        void Set(SystemFile* system, KInterconnectPatch::Ptr patch);
        int GetExpectedHeight(int width);
        void resized() override;
        void paintOverChildren(juce::Graphics& g) override;
        void OnMessage(MessageBaseClass* message) override;

        /** Whether the patch-id text is a free id from 1 to 999; flags the field with a conflict. The reasons,
            "- " lines, are added to reason. */
        bool CheckOltrixPatchID(juce::String& reason);

        RadioButtonsGridCell m_Type;
        KIntEditorGridCell m_PatchId;
        KTitleBar m_AudioTitle { 5410 };
        PageRoleIOConfig_PanelEditor_InterconnectPatch_AudioPatch m_Audio;
        KTitleBar m_ControlTitle { 5411 };
        PageRoleIOConfig_PanelEditor_InterconnectPatch_ControlPatch m_Control;

    private:
        void _ShowTypeRow();

        KInterconnectPatch::Ptr m_Patch;
        SystemFile* m_pSystemFile = nullptr;
    };

    Content& GetContent() noexcept { return m_Content; }
    const KInterconnectPatch::Ptr& GetPatch() const noexcept { return m_Patch; }

    static constexpr int PatchIdMinimum = 1;
    static constexpr int PatchIdEnd = 1000;

private:
    void _ChangeType(int type);
    void _ChangePatchId();

    KInterconnectPatch::Ptr m_Patch;
    juce::Viewport m_Viewport;
    Content m_Content { *this };

    JUCE_DECLARE_NON_COPYABLE(PageRoleIOConfig_PanelEditor_InterconnectPatch)
};
