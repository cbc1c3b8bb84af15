#pragma once

#include "widgets/grid/KGridCell.h"

/** The placeholder the grid puts into empty slots: 35 pixels high, paints nothing. */
class KEmptyGridCell : public KGridCell
{
public:
    int GetExpectedHeight(int) override { return 35; }
    void SetSelected(bool) override {}
};
