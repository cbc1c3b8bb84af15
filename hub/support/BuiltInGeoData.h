#pragma once

#include <cstddef>

/** The support form's built-in countries and cities, made at build time (geodata/MakeGeoDataSet.cpp) in the
    format GeoDataSet reads. */
namespace BuiltInGeoData
{
extern const unsigned char Block[];
extern const std::size_t BlockSize;
} // namespace BuiltInGeoData
