#pragma once

/** Marker base of every editor widget and editor grid cell: its address is what an EditionCallback compares
    to tell which of its widgets was edited. No data travels with it. */
class EditionCallbackSource
{
public:
    virtual ~EditionCallbackSource() = default;
};
