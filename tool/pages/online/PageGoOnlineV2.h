#pragma once

#include "foundation/MessageHandler.h"
#include "tool/pages/PageBase.h"
#include "tool/pages/online/PGO2_DiscoveredOnlineSystems.h"
#include "tool/pages/online/PGO2_WarningPanel.h"

/** The online-systems page: on the left one section per physical network with a card per announced system
    name and a tile per online device, on the right the warning panel. It owns no data: 100 ms after the last
    topology or presence change, activation or document change it throws every section away and builds them
    again from the network model. Message thread only. */
class PageGoOnlineV2 : public PageBase, public MessageHandler
{
public:
    PageGoOnlineV2();
    ~PageGoOnlineV2() override;

    void OnSystemConfigDataChange() override;
    void OnPageActivated() override;
    void OnPageDeactivated() override;
    bool IsEditorPreventingContextSwitch(juce::String& reason) override;
    void OnResized(juce::Rectangle<int> area) override;
    void OnMessage(MessageBaseClass* message) override;

    /** The one-shot rebuild: each start restarts the 100 ms count. */
    class DelayedRebuildLayout : public juce::Timer
    {
    public:
        explicit DelayedRebuildLayout(PageGoOnlineV2& page) : m_Page(page) {}
        /** (Re)starts the count from now. */
        void Restart();
        bool IsPending() const noexcept { return m_Pending; }
        void timerCallback() override;

    private:
        PageGoOnlineV2& m_Page;
        juce::uint32 m_Due = 0;
        bool m_Pending = false;
    };

    PGO2_DiscoveredOnlineSystems& GetDiscoveredOnlineSystems() noexcept { return m_DiscoveredOnlineSystems; }
    PGO2_WarningPanel& GetWarningPanel() noexcept { return m_WarningPanel; }
    DelayedRebuildLayout& GetRebuildTimer() noexcept { return m_RebuildTimer; }
    /** How many layout rebuilds ran. */
    int GetRebuildCount() const noexcept { return m_RebuildCount; }

    static constexpr int RebuildDelayMs = 100;
    /** How often a held rebuild looks whether the box or the drag has ended. */
    static constexpr int HeldRetryMs = 50;
    static constexpr int WarningPanelWidth = 400;
    static constexpr int ColumnGap = 7;
    static const char* const NetworkTitle;
    /** The title of the section shown when no device is found, followed by the interfaces searched. */
    static const char* const NoDeviceTitle;

    /** The full names of the interfaces the network model searches now. */
    virtual juce::StringArray GetSearchedInterfaceNames();

protected:
    /** The clock of the rebuild delay. */
    virtual juce::uint32 _GetMillisecondCounter() const;
    /** True while a rebuild would delete cards and tiles whose code waits: a modal box runs its own message
        loop, or a drag of devices is in progress. */
    virtual bool _IsRebuildHeld();

private:
    void _RebuildLayout();

    PGO2_DiscoveredOnlineSystems m_DiscoveredOnlineSystems;
    PGO2_WarningPanel m_WarningPanel;
    DelayedRebuildLayout m_RebuildTimer { *this };
    int m_RebuildCount = 0;

    JUCE_DECLARE_NON_COPYABLE(PageGoOnlineV2)
};
