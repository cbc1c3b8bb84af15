#pragma once

/** The hub's version text, shown in its menu and About and reported by its application object. */
struct DovrelVersion
{
    static constexpr const char* Text = "2.03.0004";
};
