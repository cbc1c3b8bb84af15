// Build-time generator of the support form's built-in geographic data: country names from the ISO 3166-1 list
// of the iso-codes package and, per country, the cities of its time zones from tzdata's zone.tab, with the
// zones' continents as regions. Writes the block (also left in the build folder) and a C++ source that holds
// its bytes.
//
//   MakeGeoDataSet <iso_3166-1.json> <zone.tab> <output.bin> <output.cpp>
//
// The block, little-endian, strings UTF-8 ended by one zero byte: a signed 32-bit country count; per country a
// signed 64-bit offset of its city list from the block's start (0: none), its name and its region; then the
// city lists, each a run of names ended by "#end#". A country without a zone, or whose zones lie only in oceans
// that the table below does not place, gets no region.

#include <rapidjson/document.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

const char* const kEndOfList = "#end#";

/** The region of each continent that names time zones. */
const std::map<std::string, std::string> kContinentRegions = {
    { "Africa", "Africa" },     { "America", "Americas" }, { "Asia", "Asia" },        { "Europe", "Europe" },
    { "Australia", "Oceania" }, { "Pacific", "Oceania" },  { "Antarctica", "Polar" }, { "Arctic", "Polar" },
};

/** The zones of the oceans belong to the land they serve. */
const std::map<std::string, std::string> kOceanZoneRegions = {
    { "Atlantic/Azores", "Europe" },     { "Atlantic/Bermuda", "Americas" },    { "Atlantic/Canary", "Europe" },
    { "Atlantic/Cape_Verde", "Africa" }, { "Atlantic/Faroe", "Europe" },        { "Atlantic/Madeira", "Europe" },
    { "Atlantic/Reykjavik", "Europe" },  { "Atlantic/South_Georgia", "Polar" }, { "Atlantic/St_Helena", "Africa" },
    { "Atlantic/Stanley", "Americas" },  { "Indian/Antananarivo", "Africa" },   { "Indian/Chagos", "Asia" },
    { "Indian/Christmas", "Oceania" },   { "Indian/Cocos", "Oceania" },         { "Indian/Comoro", "Africa" },
    { "Indian/Kerguelen", "Polar" },     { "Indian/Mahe", "Africa" },           { "Indian/Maldives", "Asia" },
    { "Indian/Mauritius", "Africa" },    { "Indian/Mayotte", "Africa" },        { "Indian/Reunion", "Africa" },
};

struct Country
{
    std::string code;
    std::string name;
    std::string region;
    std::vector<std::string> cities;
};

bool ReadFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (! in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string RegionOfZone(const std::string& zone)
{
    const auto ocean = kOceanZoneRegions.find(zone);
    if (ocean != kOceanZoneRegions.end())
        return ocean->second;
    const auto continent = kContinentRegions.find(zone.substr(0, zone.find('/')));
    return continent != kContinentRegions.end() ? continent->second : std::string();
}

/** "America/Argentina/Buenos_Aires" gives "Buenos Aires". */
std::string CityOfZone(const std::string& zone)
{
    std::string city = zone.substr(zone.rfind('/') + 1);
    for (auto& c : city)
        if (c == '_')
            c = ' ';
    return city;
}

void PutString(Bytes& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

void PutLittleEndian(Bytes& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back((unsigned char) ((value >> (8 * i)) & 0xff));
}

void PatchOffset(Bytes& out, std::size_t at, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[at + (std::size_t) i] = (unsigned char) ((value >> (8 * i)) & 0xff);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::cerr << "usage: MakeGeoDataSet <iso_3166-1.json> <zone.tab> <output.bin> <output.cpp>\n";
        return 2;
    }
    std::string json;
    std::string zones;
    if (! ReadFile(argv[1], json) || ! ReadFile(argv[2], zones))
    {
        std::cerr << "MakeGeoDataSet: cannot read the inputs\n";
        return 1;
    }

    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    if (document.HasParseError() || ! document.IsObject() || ! document.HasMember("3166-1")
        || ! document["3166-1"].IsArray())
    {
        std::cerr << "MakeGeoDataSet: " << argv[1] << " is no ISO 3166-1 list\n";
        return 1;
    }
    std::vector<Country> countries;
    std::map<std::string, std::size_t> byCode;
    for (const auto& entry : document["3166-1"].GetArray())
    {
        if (! entry.IsObject() || ! entry.HasMember("alpha_2") || ! entry["alpha_2"].IsString())
            continue;
        // The short everyday name where the list has one ("Taiwan" rather than its formal entry).
        const char* nameKey = entry.HasMember("common_name") ? "common_name" : "name";
        if (! entry.HasMember(nameKey) || ! entry[nameKey].IsString())
            continue;
        byCode[entry["alpha_2"].GetString()] = countries.size();
        countries.push_back({ entry["alpha_2"].GetString(), entry[nameKey].GetString(), {}, {} });
    }

    // zone.tab: "code<TAB>coordinates<TAB>zone[<TAB>comment]", "#" starts a comment line.
    std::istringstream lines(zones);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream columns(line);
        for (std::string field; std::getline(columns, field, '\t');)
            fields.push_back(field);
        if (fields.size() < 3)
            continue;
        const auto found = byCode.find(fields[0]);
        if (found == byCode.end())
            continue;
        auto& country = countries[found->second];
        country.cities.push_back(CityOfZone(fields[2]));
        if (country.region.empty())
            country.region = RegionOfZone(fields[2]);
    }

    Bytes block;
    PutLittleEndian(block, (std::uint64_t)(std::int32_t) countries.size(), 4);
    std::vector<std::size_t> offsetAt;
    for (const auto& country : countries)
    {
        offsetAt.push_back(block.size());
        PutLittleEndian(block, 0, 8);
        PutString(block, country.name);
        PutString(block, country.region);
    }
    for (std::size_t i = 0; i < countries.size(); ++i)
    {
        if (countries[i].cities.empty())
            continue;
        PatchOffset(block, offsetAt[i], block.size());
        for (const auto& city : countries[i].cities)
            PutString(block, city);
        PutString(block, kEndOfList);
    }

    std::ostringstream source;
    source << "// Generated by MakeGeoDataSet from iso-codes and tzdata; do not edit.\n"
           << "#include \"hub/support/BuiltInGeoData.h\"\n\n"
           << "namespace BuiltInGeoData\n{\nconst unsigned char Block[] = {";
    for (std::size_t i = 0; i < block.size(); ++i)
        source << (i % 20 == 0 ? "\n    " : " ") << (int) block[i] << ",";
    source << "\n};\nconst std::size_t BlockSize = sizeof(Block);\n} // namespace BuiltInGeoData\n";

    if (! WriteBytes(argv[3], std::string(block.begin(), block.end())) || ! WriteBytes(argv[4], source.str()))
    {
        std::cerr << "MakeGeoDataSet: cannot write the outputs\n";
        return 1;
    }
    return 0;
}
