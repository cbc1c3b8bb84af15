#pragma once

#include "foundation/KDropdownListItem.h"

#include <juce_core/juce_core.h>

/** The countries and cities behind the support form's country and city lists, read from a geographic block
    (the built-in one unless another is given): the country list grouped by region, a country's cities grouped by
    initial letter, each list in natural order. A damaged block gives shorter lists, never a read past its end.
    Message thread. */
class GeoDataSet
{
public:
    /** One index record of the block. */
    struct Country
    {
        juce::int64 cityListOffset = 0; // 0: no city list
        juce::String name;
        juce::String region;
    };

    static const char* const EndOfList;

    /** Over the built-in block. */
    GeoDataSet();
    /** Over a block the caller keeps alive. */
    GeoDataSet(const void* data, size_t size);

    /** The index records in block order, up to the first that cannot be read whole. */
    juce::Array<Country> ReadCountries();
    /** The city names of a country in block order (repeats kept); empty for an unknown country, one without a
        list or a list whose offset lies outside the block. A list without its end marker stops at the block's
        end. */
    juce::StringArray ReadCities(const juce::String& country);

    /** Region headers (id -1) with their countries (id k for the k-th record); countries without a region are
        left out. */
    KDropdownListItemCollection::Ptr BuildCountryList();
    /** Initial-letter headers (id -1) with the country's cities (ids 1, 2, 3 ... in block order). */
    KDropdownListItemCollection::Ptr BuildCityList(const juce::String& country);

    /** Puts the item into the list in natural order of display text, after the items of equal text. */
    static void InsertSorted(juce::ReferenceCountedArray<KDropdownListItem>& list, KDropdownListItem* item);

private:
    /** A string ended by a zero byte; false at the block's end before the zero byte. */
    bool _ReadString(juce::String& text);
    bool _ReadCount(int& count);
    bool _ReadRecord(Country& country);
    static KDropdownListItem::Ptr _FindOrAddHeader(juce::ReferenceCountedArray<KDropdownListItem>& root,
                                                   const juce::String& text);

    juce::MemoryInputStream m_Stream;
};
