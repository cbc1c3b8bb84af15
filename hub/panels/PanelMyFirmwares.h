#pragma once

#include "hub/panels/ContentPanel.h"

/** The FIRMWARE tab: one card per device model of the cache with its firmware release notes and the version
    of the cached image the firmware list names; no buttons. Message thread only. */
class PanelMyFirmwares : public ContentPanel
{
public:
    explicit PanelMyFirmwares(KorvaneCache* cache);
    ~PanelMyFirmwares() override;

    void _UpdateContent() override;
};
