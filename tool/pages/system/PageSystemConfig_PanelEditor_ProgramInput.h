#pragma once

#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/RadioButtons.h"
#include "widgets/grid/KGrid.h"
#include "widgets/grid/KIntEditorGridCell.h"
#include "widgets/grid/KSDPEditorGridCell.h"
#include "widgets/grid/KStringEditorGridCell.h"

#include <optional>

/** The hosted editor of a program input: where its audio comes from, its channel and the SDP text or stream
    name by which devices find it. Edits go straight into the item; bad values are reported only when the
    user leaves. Message thread. */
class PageSystemConfig_PanelEditor_ProgramInput : public PageSystemConfig_PanelEditor_Base
{
public:
    PageSystemConfig_PanelEditor_ProgramInput();
    ~PageSystemConfig_PanelEditor_ProgramInput() override;

    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;
    void resized() override;

    /** The refresh: options, values and layout after the item or the document changed. */
    void _UpdateContent();

    /** A channel text as stored: a whole decimal number within the int range, or nothing. */
    static std::optional<int> ParseChannel(const juce::String& text);

    class GInputType : public KGridCell, public EditionCallback
    {
    public:
        explicit GInputType(PageSystemConfig_PanelEditor_ProgramInput& owner);
        int GetExpectedHeight(int) override { return 39; }
        void SetSelected(bool) override {}
        void resized() override;
        void OnChange(EditionCallbackSource* source) override;
        RadioButtons radioButtons;

    private:
        PageSystemConfig_PanelEditor_ProgramInput& m_Owner;
    };

    class GChannel : public KIntEditorGridCell, public EditionCallback
    {
    public:
        explicit GChannel(PageSystemConfig_PanelEditor_ProgramInput& owner);
        int GetExpectedHeight(int) override { return 39; }
        void OnChange(EditionCallbackSource* source) override;

    private:
        PageSystemConfig_PanelEditor_ProgramInput& m_Owner;
    };

    class GStreamName : public KStringEditorGridCell, public EditionCallback
    {
    public:
        explicit GStreamName(PageSystemConfig_PanelEditor_ProgramInput& owner);
        int GetExpectedHeight(int) override { return 39; }
        void OnChange(EditionCallbackSource* source) override;
        /** The type for which the text was loaded. */
        int loadedType = 0;

    private:
        PageSystemConfig_PanelEditor_ProgramInput& m_Owner;
    };

    class GSDP : public KSDPEditorGridCell, public EditionCallback
    {
    public:
        explicit GSDP(PageSystemConfig_PanelEditor_ProgramInput& owner);
        int GetExpectedHeight(int) override { return 195; }
        void OnChange(EditionCallbackSource* source) override;

    private:
        PageSystemConfig_PanelEditor_ProgramInput& m_Owner;
    };

    const KProgramSource::Ptr& GetItem() const noexcept { return m_Item; }
    GInputType& GetInputType() noexcept { return m_InputType; }
    GChannel& GetChannel() noexcept { return m_Channel; }
    GStreamName& GetStreamName() noexcept { return m_StreamName; }
    GSDP& GetSDP() noexcept { return m_SDP; }
    KGrid& GetGrid() noexcept { return m_Grid; }

private:
    void _OnInputType();
    void _OnChannel();
    void _OnStreamName();
    void _OnSDP();

    SystemFile::Ptr m_SystemFile;
    KProgramSource::Ptr m_Item;
    GInputType m_InputType { *this };
    GChannel m_Channel { *this };
    GStreamName m_StreamName { *this };
    GSDP m_SDP { *this };
    KGrid m_Grid;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_ProgramInput)
};
