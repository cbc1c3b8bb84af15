#pragma once

#include "foundation/SharedTimerManager.h"
#include "foundation/ThrottledNotificationManager.h"
#include "tests/support/MessageLoop.h"
#include "tool/pages/look/MyLookAndFeel.h"

#include <memory>

namespace tooltest
{
/** A message loop, the shared-timer and throttle services and the tool's look-and-feel, as the tool starts them. */
class ToolLookTest : public testsupport::MessageLoopTest
{
protected:
    MyLayoutManager& Layout() { return m_LookAndFeel->GetMyLayoutManager(); }

    std::unique_ptr<SharedTimerManager> m_Timers = std::make_unique<SharedTimerManager>();
    std::unique_ptr<ThrottledNotificationManager> m_Throttles = std::make_unique<ThrottledNotificationManager>();
    std::unique_ptr<MyLookAndFeel> m_LookAndFeel = std::make_unique<MyLookAndFeel>();
};
} // namespace tooltest
