#pragma once

#include "widgets/help/HelpDataFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace helptest
{
/** Little-endian bytes of a help-file blob, built field by field. */
struct Bytes
{
    Bytes& Int(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back((std::uint8_t)(((std::uint32_t) v >> (8 * i)) & 0xff));
        return *this;
    }
    Bytes& U16(int v)
    {
        data.push_back((std::uint8_t)(v & 0xff));
        data.push_back((std::uint8_t)((v >> 8) & 0xff));
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        U16((int) s.size());
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(const std::vector<std::uint8_t>& bytes)
    {
        data.insert(data.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Bytes& Raw(const Bytes& bytes) { return Raw(bytes.data); }
    /** A chunk or record: id or type, length, data. */
    Bytes& Block(int id, const Bytes& content)
    {
        Int(id).Int((std::int32_t) content.data.size());
        return Raw(content);
    }
    /** A block whose length field is given rather than measured. */
    Bytes& BlockWithLength(int id, std::int32_t length, const Bytes& content)
    {
        Int(id).Int(length);
        return Raw(content);
    }

    std::vector<std::uint8_t> data;
};

inline Bytes Magic()
{
    return Bytes().Int(0x4E79003C);
}

inline Bytes FileInfo(const std::string& helpSet = "HelpIDs", const std::string& overlaySet = "Overlays")
{
    return Bytes().Block(HelpDataFile::Chunk_FileInfo, Bytes().Str(helpSet).Str(overlaySet));
}

inline Bytes HelpItem(int id, const std::string& name, const std::string& bubble, const std::string& overlay)
{
    return Bytes().Int(id).Str(name).Str(bubble).Str(overlay);
}

/** A record-list chunk from ready-made records (type, data). */
inline Bytes RecordChunk(int chunkId, std::initializer_list<std::pair<int, Bytes>> records)
{
    Bytes list;
    list.U16((int) records.size());
    for (auto& r : records)
        list.Block(r.first, r.second);
    return Bytes().Block(chunkId, list);
}

inline Bytes Overlay(int id, const std::string& name, std::initializer_list<int> helpIds)
{
    Bytes b;
    b.Int(id).Str(name).U16((int) helpIds.size());
    for (int v : helpIds)
        b.Int(v);
    return b;
}

/** A small PNG of one colour. */
inline std::vector<std::uint8_t> Png(int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    auto* p = static_cast<const std::uint8_t*>(out.getData());
    return { p, p + out.getDataSize() };
}

inline Bytes RasterImage(int id, const std::vector<std::uint8_t>& png)
{
    return Bytes().Int(id).Int((std::int32_t) png.size()).Raw(png);
}

/** Writes the blob as a ".khlp" zip archive (deflated, or stored) holding it in every one of `entries` entries. */
inline juce::File WriteKhlp(const juce::File& file, const Bytes& blob, bool deflate = true, int entries = 1)
{
    file.deleteFile();
    juce::ZipFile::Builder builder;
    for (int i = 0; i < entries; ++i)
        builder.addEntry(new juce::MemoryInputStream(blob.data.data(), blob.data.size(), true), deflate ? 9 : 0,
                         i == 0 ? "data" : "data" + juce::String(i), juce::Time(2024, 0, 1, 0, 0));
    juce::FileOutputStream out(file);
    builder.writeToStream(out, nullptr);
    return file;
}

/** The alert windows on the desktop (the help file reports a damaged file with one). */
inline juce::Array<juce::AlertWindow*> AlertWindows()
{
    juce::Array<juce::AlertWindow*> windows;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)))
            windows.add(window);
    return windows;
}

/** Closes every alert window; how many there were. */
inline int DismissAlerts()
{
    auto windows = AlertWindows();
    for (auto* window : windows)
        window->exitModalState(0);
    return windows.size();
}
} // namespace helptest
