#pragma once

#include <cstddef>

/** The animated logo's built-in assets, produced at build time by widgets/tools/MakeLogoRecording.cpp:
    the logo (an SVG path of closed triangles) and the recorded start-up animation stream. */
namespace KorvaneKAssets
{
extern const char* const logoSvg;
extern const unsigned char g_anim3_tmp[];
extern const std::size_t g_anim3_tmpSize;
} // namespace KorvaneKAssets
