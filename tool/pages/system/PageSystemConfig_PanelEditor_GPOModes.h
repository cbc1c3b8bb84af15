#pragma once

#include "tool/pages/system/PageSystemConfig_PanelEditor_Base.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/RadioButtons.h"

/** The hosted editor of a control output: whether it works as a toggle or as a push button. A choice is
    stored only when it differs from the control's mode, and then every key using the control follows it.
    Message thread. */
class PageSystemConfig_PanelEditor_GPOModes : public PageSystemConfig_PanelEditor_Base, public EditionCallback
{
public:
    PageSystemConfig_PanelEditor_GPOModes();
    ~PageSystemConfig_PanelEditor_GPOModes() override;

    void Set(KDataListBaseItem::Ptr item) override;
    int GetExpectedHeight(int width) override;
    bool CanBeDeactivated(juce::String& reason) override;
    void OnSystemConfigDataChange(SystemFile::Ptr system) override;

    void resized() override;
    void OnChange(EditionCallbackSource* source) override;

    RadioButtons& GetModes() noexcept { return m_Modes; }
    const KControlOutput::Ptr& GetControl() const noexcept { return m_Control; }

    static constexpr int ExpectedHeight = 49;

private:
    void _ShowMode();

    SystemFile::Ptr m_SystemFile;
    KControlOutput::Ptr m_Control;
    RadioButtons m_Modes;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_PanelEditor_GPOModes)
};
