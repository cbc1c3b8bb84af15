// Build-time generator of the built-in help file (".khlp"): reads the help texts, the overlay table and the
// pictures kept in widgets/resources/help, writes the chunked blob (file info, help items, overlay
// descriptions, images) into a zip archive with one stored entry named "data", and writes a C++ source that
// holds the archive's bytes.
//
//   MakeHelpFile <HelpTexts.txt> <Overlays.txt> <pictures folder> <output.khlp> <output.cpp>
//
// Texts are lines "id | name | bubble text | overlay text", overlays "id | name | help ids"; "#" starts a
// comment line. Pictures are PNG files whose name starts with their image id ("07_network.png").

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kMagic = 0x4E79003Cu;
constexpr int kFileInfo = 1, kHelpItems = 2, kHelpItem = 3, kOverlays = 4, kOverlay = 5, kImages = 6, kRasterImage = 7;

void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back((unsigned char) ((v >> (8 * i)) & 0xff));
}

void Put16(Bytes& out, std::uint32_t v)
{
    out.push_back((unsigned char) (v & 0xff));
    out.push_back((unsigned char) ((v >> 8) & 0xff));
}

/** A 16-bit byte count and the text's ISO-8859-1 bytes (the sources are UTF-8). */
bool PutString(Bytes& out, const std::string& utf8)
{
    Bytes latin1;
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = (unsigned char) utf8[i];
        if (c < 0x80)
            latin1.push_back(c);
        else if ((c & 0xe0) == 0xc0 && i + 1 < utf8.size() && c <= 0xc3)
            latin1.push_back((unsigned char) (((c & 0x03) << 6) | ((unsigned char) utf8[++i] & 0x3f)));
        else
            return false; // beyond ISO-8859-1
    }
    if (latin1.size() > 0xffff)
        return false;
    Put16(out, (std::uint32_t) latin1.size());
    out.insert(out.end(), latin1.begin(), latin1.end());
    return true;
}

void PutRecord(Bytes& out, int type, const Bytes& data)
{
    Put32(out, (std::uint32_t) type);
    Put32(out, (std::uint32_t) data.size());
    out.insert(out.end(), data.begin(), data.end());
}

void PutChunk(Bytes& out, int id, const Bytes& data)
{
    PutRecord(out, id, data);
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

/** The non-comment lines of a source file split at " | ". */
std::vector<std::vector<std::string>> ReadTable(const std::string& path)
{
    std::ifstream in(path);
    if (! in)
        throw std::runtime_error("cannot read " + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line))
    {
        if (Trim(line).empty() || Trim(line)[0] == '#')
            continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (;;)
        {
            const auto bar = line.find('|', start);
            fields.push_back(Trim(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start)));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
        rows.push_back(fields);
    }
    return rows;
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t Crc32(const Bytes& data)
{
    static std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t {};
        for (std::uint32_t n = 0; n < 256; ++n)
        {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xffffffffu;
    for (auto b : data)
        crc = table[(crc ^ b) & 0xff] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

/** A zip archive holding one stored (uncompressed) entry. */
Bytes Zip(const std::string& name, const Bytes& content)
{
    const std::uint32_t crc = Crc32(content);
    const auto size = (std::uint32_t) content.size();
    const std::uint32_t dosTime = 0, dosDate = (44u << 9) | (1u << 5) | 1u; // 2024-01-01, so every build matches

    Bytes zip;
    Put32(zip, 0x04034b50u); // local file header
    Put16(zip, 10);
    Put16(zip, 0);
    Put16(zip, 0); // stored
    Put16(zip, dosTime);
    Put16(zip, dosDate);
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    Put16(zip, (std::uint32_t) name.size());
    Put16(zip, 0);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), content.begin(), content.end());

    const auto centralStart = (std::uint32_t) zip.size();
    Put32(zip, 0x02014b50u); // central directory entry
    Put16(zip, 20);
    Put16(zip, 10);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, dosTime);
    Put16(zip, dosDate);
    Put32(zip, crc);
    Put32(zip, size);
    Put32(zip, size);
    Put16(zip, (std::uint32_t) name.size());
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 0);
    Put32(zip, 0);
    Put32(zip, 0); // local header offset
    zip.insert(zip.end(), name.begin(), name.end());
    const auto centralSize = (std::uint32_t) zip.size() - centralStart;

    Put32(zip, 0x06054b50u); // end of central directory
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, centralSize);
    Put32(zip, centralStart);
    Put16(zip, 0);
    return zip;
}

Bytes MakeBlob(const std::string& textsPath, const std::string& overlaysPath, const std::string& picturesPath)
{
    Bytes blob;
    Put32(blob, kMagic);

    Bytes info;
    PutString(info, "HelpIDs");
    PutString(info, "HelpOverlayIDs");
    PutChunk(blob, kFileInfo, info);

    const auto texts = ReadTable(textsPath);
    Bytes items;
    Put16(items, (std::uint32_t) texts.size());
    for (auto& row : texts)
    {
        if (row.size() != 4)
            throw std::runtime_error("a help text needs 4 fields: " + (row.empty() ? std::string() : row[0]));
        Bytes record;
        Put32(record, (std::uint32_t) std::stoi(row[0]));
        for (int i = 1; i < 4; ++i)
            if (! PutString(record, row[(size_t) i]))
                throw std::runtime_error("text of help id " + row[0] + " is not ISO-8859-1 or too long");
        PutRecord(items, kHelpItem, record);
    }
    PutChunk(blob, kHelpItems, items);

    const auto overlays = ReadTable(overlaysPath);
    Bytes descriptions;
    Put16(descriptions, (std::uint32_t) overlays.size());
    for (auto& row : overlays)
    {
        if (row.size() != 3)
            throw std::runtime_error("an overlay needs 3 fields: " + (row.empty() ? std::string() : row[0]));
        Bytes record;
        Put32(record, (std::uint32_t) std::stoi(row[0]));
        PutString(record, row[1]);
        std::istringstream ids(row[2]);
        std::vector<int> helpIds;
        int id = 0;
        while (ids >> id)
            helpIds.push_back(id);
        Put16(record, (std::uint32_t) helpIds.size());
        for (int helpId : helpIds)
            Put32(record, (std::uint32_t) helpId);
        PutRecord(descriptions, kOverlay, record);
    }
    PutChunk(blob, kOverlays, descriptions);

    std::vector<std::filesystem::path> pictures;
    for (auto& entry : std::filesystem::directory_iterator(picturesPath))
        if (entry.path().extension() == ".png")
            pictures.push_back(entry.path());
    std::sort(pictures.begin(), pictures.end());
    Bytes images;
    Put16(images, (std::uint32_t) pictures.size());
    for (auto& path : pictures)
    {
        const Bytes png = ReadFile(path);
        Bytes record;
        Put32(record, (std::uint32_t) std::stoi(path.filename().string()));
        Put32(record, (std::uint32_t) png.size());
        record.insert(record.end(), png.begin(), png.end());
        PutRecord(images, kRasterImage, record);
    }
    PutChunk(blob, kImages, images);
    return blob;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::cerr
            << "usage: MakeHelpFile <HelpTexts.txt> <Overlays.txt> <pictures folder> <output.khlp> <output.cpp>\n";
        return 2;
    }
    try
    {
        const Bytes zip = Zip("data", MakeBlob(argv[1], argv[2], argv[3]));

        std::ofstream khlp(argv[4], std::ios::binary);
        khlp.write(reinterpret_cast<const char*>(zip.data()), (std::streamsize) zip.size());

        std::ofstream cpp(argv[5]);
        cpp << "// Generated by widgets/tools/MakeHelpFile.cpp from widgets/resources/help; do not edit.\n"
            << "#include \"widgets/help/BuiltInHelpFile.h\"\n\nnamespace BuiltInHelpFile\n{\nconst unsigned char "
               "data[] = {";
        for (size_t i = 0; i < zip.size(); ++i)
            cpp << (i % 24 == 0 ? "\n    " : "") << (int) zip[i] << ",";
        cpp << "\n};\n\nconst std::size_t size = sizeof(data);\n} // namespace BuiltInHelpFile\n";
        return khlp && cpp ? 0 : 1;
    }
    catch (const std::exception& e)
    {
        std::cerr << "MakeHelpFile: " << e.what() << "\n";
        return 1;
    }
}
