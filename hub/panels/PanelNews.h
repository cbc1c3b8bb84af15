#pragma once

#include "hub/panels/ContentPanel.h"

/** The NEWS tab: one card with the hub's own news, once the cache has read them. It also tells the tray when
    the cache holds an installer newer than the installed tool. Message thread only. */
class PanelNews : public ContentPanel
{
public:
    /** The cache's item of the hub's news ("dovrelnews.txt"). */
    static constexpr int NewsItemID = 2;

    explicit PanelNews(KorvaneCache* cache);
    ~PanelNews() override;

    void _UpdateContent() override;
};
