#pragma once

#include "document/SystemFile.h"
#include "widgets/base/EditionCallback.h"
#include "widgets/buttons/RadioButtons.h"
#include "widgets/grid/KGrid.h"
#include "widgets/lists/Widget.h"

/** The "WIRELESS CONFIGURATION" panel of the wireless-app editor: the system's user-management mode.
    Message thread. */
class PageSystemConfig_KWLANEditor_Main : public Widget
{
public:
    PageSystemConfig_KWLANEditor_Main();
    ~PageSystemConfig_KWLANEditor_Main() override;

    /** Keeps the document and shows its mode. */
    void Refresh(SystemFile::Ptr system);
    void OnResized(juce::Rectangle<int> contentArea) override;
    int GetGridHeight(int width) { return m_Grid.GetExpectedHeight(width); }

    class GUserManagement : public KGridCell, public EditionCallback
    {
    public:
        explicit GUserManagement(PageSystemConfig_KWLANEditor_Main& owner);
        int GetExpectedHeight(int) override { return 39; }
        void SetSelected(bool) override {}
        void resized() override;
        void OnChange(EditionCallbackSource* source) override;

        RadioButtons radioButtons;

    private:
        PageSystemConfig_KWLANEditor_Main& m_Owner;
    };

    GUserManagement& GetUserManagement() noexcept { return m_UserManagement; }

private:
    /** A mode chosen by the user; switching to none asks first while users would be deleted. */
    void _OnModeChosen(int type);

    SystemFile::Ptr m_SystemFile;
    GUserManagement m_UserManagement { *this };
    KGrid m_Grid;

    JUCE_DECLARE_NON_COPYABLE(PageSystemConfig_KWLANEditor_Main)
};
