#pragma once

/** A column of a diagnostics table: its id, header text, starting width and the range the user may drag it in
    (no upper limit when the maximum is -1). The panels keep a constant table of them. */
struct Diag_TableColumn
{
    static constexpr int MinimumWidth = 30;

    int id;
    const char* header;
    int width;
    int minimum = MinimumWidth;
    int maximum = -1;
};
