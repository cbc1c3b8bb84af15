/*
 * Decodes a byte block into countries and cities and builds two-level dropdown lists from them.
 * The block starts with a 4-byte count, followed by records of an 8-byte offset, a name and a
 * region; an offset leads to a run of city names closed by an end marker. The Build methods call
 * the Read methods, which share one stream and its position, so each public read sets the position
 * before it starts.
 */
#include "hub/support/GeoDataSet.h"

#include "foundation/TextFromBytes.h"
#include "hub/support/BuiltInGeoData.h"

const char* const GeoDataSet::EndOfList = "#end#";

namespace
{
/** A record holds at least the offset and two zero bytes. */
constexpr juce::int64 kSmallestRecord = 10;
} // namespace

GeoDataSet::GeoDataSet() : GeoDataSet(BuiltInGeoData::Block, BuiltInGeoData::BlockSize) {}

// The false means the stream reads the caller's memory in place instead of copying it, so the
// block must outlive this object.
GeoDataSet::GeoDataSet(const void* data, size_t size) : m_Stream(data, size, false) {}

bool GeoDataSet::_ReadString(juce::String& text)
{
    // Bytes are collected up to the zero and converted together, since one character may take
    // several bytes.
    juce::MemoryOutputStream bytes;
    while (! m_Stream.isExhausted())
    {
        const char c = m_Stream.readByte();
        if (c == 0)
        {
            text = TextFromBytes(static_cast<const char*>(bytes.getData()), bytes.getDataSize());
            return true;
        }
        bytes.writeByte(c);
    }
    // The text is left untouched here, so a name cut off by the block's end is not delivered.
    return false;
}

bool GeoDataSet::_ReadCount(int& count)
{
    // Rewinding makes every ReadCountries call start at the first record, wherever an earlier city
    // read stopped.
    m_Stream.setPosition(0);
    if (m_Stream.getNumBytesRemaining() < 4)
        return false;
    count = m_Stream.readInt();
    return count >= 0;
}

bool GeoDataSet::_ReadRecord(Country& country)
{
    if (m_Stream.getNumBytesRemaining() < kSmallestRecord)
        return false;
    country.cityListOffset = m_Stream.readInt64();
    // The name must be read before the region, as both come from the same moving position; the
    // left-to-right order of && ensures it.
    return _ReadString(country.name) && _ReadString(country.region);
}

juce::Array<GeoDataSet::Country> GeoDataSet::ReadCountries()
{
    juce::Array<Country> countries;
    int count = 0;
    if (! _ReadCount(count))
        return countries;
    for (int k = 0; k < count; ++k)
    {
        Country country;
        // A count larger than the block can hold ends here as well, so the loop does not depend on
        // the count being right. Records read so far are kept.
        if (! _ReadRecord(country))
            break;
        countries.add(country);
    }
    return countries;
}

juce::StringArray GeoDataSet::ReadCities(const juce::String& country)
{
    juce::StringArray cities;
    // Zero stands for an unknown country as well as for a record without a city list; both give an
    // empty result below. With repeated names the first record decides.
    juce::int64 offset = 0;
    for (const auto& record : ReadCountries())
        if (record.name == country)
        {
            offset = record.cityListOffset;
            break;
        }
    // Every offset is checked against the block, so a damaged one cannot send the reader elsewhere.
    if (offset <= 0 || offset >= m_Stream.getTotalLength())
        return cities;
    // ReadCountries has moved the stream, so the position is set only after the lookup.
    m_Stream.setPosition(offset);
    juce::String city;
    while (_ReadString(city) && city != EndOfList)
        cities.add(city);
    return cities;
}

// Walks past the items that sort before or equal to the new one, which works only while the list
// is already in order. Adding "Bonn" to "Berlin", "Bremen" stops at index 1.
void GeoDataSet::InsertSorted(juce::ReferenceCountedArray<KDropdownListItem>& list, KDropdownListItem* item)
{
    int index = 0;
    while (index < list.size()
           && list.getObjectPointerUnchecked(index)->displayText.compareNatural(item->displayText) <= 0)
        ++index;
    list.insert(index, item);
}

KDropdownListItem::Ptr GeoDataSet::_FindOrAddHeader(juce::ReferenceCountedArray<KDropdownListItem>& root,
                                                    const juce::String& text)
{
    // The match is exact, including case, so texts differing in case get separate headers.
    for (auto* item : root)
        if (item->isHeader && item->displayText == text)
            return item;
    KDropdownListItem::Ptr header = new KDropdownListItem(-1, nullptr);
    header->isHeader = true;
    header->enabled = true;
    header->displayText = text;
    header->selectedImageID = header->unselectedImageID = 0;
    InsertSorted(root, header.get());
    return header;
}

KDropdownListItemCollection::Ptr GeoDataSet::BuildCountryList()
{
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    int k = 0;
    for (const auto& country : ReadCountries())
    {
        // Counted before the skip, so an id stays the record's position in the block: if the
        // second of three records has no region, the ids are 1 and 3.
        ++k;
        if (country.region.isEmpty())
            continue;
        auto header = _FindOrAddHeader(*list, country.region);
        auto* item = new KDropdownListItem(k, nullptr);
        item->displayText = country.name;
        item->selectedImageID = item->unselectedImageID = 0;
        item->parent = header.get();
        item->depth = 1;
        InsertSorted(header->children, item);
    }
    return list;
}

KDropdownListItemCollection::Ptr GeoDataSet::BuildCityList(const juce::String& country)
{
    KDropdownListItemCollection::Ptr list = new KDropdownListItemCollection();
    int id = 0;
    for (const auto& city : ReadCities(country))
    {
        // Empty names use up an id too: "Berlin", "", "Bonn" become ids 1 and 3 under the header
        // "B".
        ++id;
        if (city.isEmpty())
            continue;
        auto header = _FindOrAddHeader(*list, juce::String::charToString(city[0]));
        auto* item = new KDropdownListItem(id, nullptr);
        item->displayText = city;
        item->selectedImageID = item->unselectedImageID = 0;
        item->parent = header.get();
        item->depth = 1;
        InsertSorted(header->children, item);
    }
    return list;
}
