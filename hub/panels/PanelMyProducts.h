#pragma once

#include "hub/panels/ContentPanel.h"

/** The APPS tab: one card per software product of the cache with its release notes and the "Open",
    "Install" or "Update" button its state calls for. Message thread only. */
class PanelMyProducts : public ContentPanel
{
public:
    explicit PanelMyProducts(KorvaneCache* cache);
    ~PanelMyProducts() override;

    void _UpdateContent() override;

    /** The card flags of a software item (ReleaseNote::Flags). */
    static int GetFlags(const KC_SoftwareItem& item);
};
