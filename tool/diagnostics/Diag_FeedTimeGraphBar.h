#pragma once

#include <functional>

#include "widgets/graphs/TimeGraphBar.h"

/** A time bar that first lets its panel copy the samples the network model recorded since the last tick into
    the panel's own data set, then refreshes the graphs. The model keeps plain records; only the panels know
    the toolkit's data sets. Message thread only. */
class Diag_FeedTimeGraphBar : public TimeGraphBar
{
public:
    explicit Diag_FeedTimeGraphBar(std::function<void()> feed) : m_Feed(std::move(feed)) {}

    void sharedTimerCallback() override
    {
        if (m_Feed)
            m_Feed();
        TimeGraphBar::sharedTimerCallback();
    }

private:
    std::function<void()> m_Feed;
};
