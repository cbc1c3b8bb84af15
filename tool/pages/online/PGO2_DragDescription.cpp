/*
 * Turns a device drag into one line of text and back. Write joins the signature and the ids with
 * '#' and ','; Read splits the text again, checks the three fixed words and fills the result. An
 * id that cannot be read becomes a default id and does not make Read fail.
 */
#include "tool/pages/online/PGO2_DragDescription.h"

namespace
{
const char* const kRemoteApp = "REMOTEAPP";
const char* const kPhysicalNetwork = "PNWS";
const char* const kIds = "IDS";
constexpr int kIdTextLength = 32;

int LowerHexDigit(juce::juce_wchar c)
{
    if (c >= '0' && c <= '9')
        return (int) (c - '0');
    if (c >= 'a' && c <= 'f')
        return (int) (c - 'a') + 10;
    // Upper-case digits end here too, so "A3" is refused where "a3" is read.
    return -1;
}

/** The fields of a text split at every separator, empty fields kept. */
juce::StringArray Split(const juce::String& text, juce::juce_wchar separator)
{
    juce::StringArray fields;
    int start = 0;
    for (;;)
    {
        const int next = text.indexOfChar(start, separator);
        if (next < 0)
        {
            // The rest after the last separator is a field even when empty: "a##" gives "a", ""
            // and "".
            fields.add(text.substring(start));
            return fields;
        }
        fields.add(text.substring(start, next));
        start = next + 1;
    }
}
} // namespace

juce::String PGO2_DragDescription::IdToText(const CNM::InstanceID& id)
{
    return juce::String(id.ToString().c_str());
}

CNM::InstanceID PGO2_DragDescription::IdFromText(const juce::String& text)
{
    CNM::InstanceID id;
    if (text.length() != kIdTextLength)
        return {};
    for (int i = 0; i < 16; ++i)
    {
        const int high = LowerHexDigit(text[2 * i]);
        const int low = LowerHexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        // The first digit is the high half: "a3" gives 10 * 16 + 3 = 163.
        id.m_Bytes[i] = (uint8_t) (high * 16 + low);
    }
    return id;
}

juce::String PGO2_DragDescription::Write(juce::int64 signature, const juce::Array<CNM::InstanceID>& ids)
{
    juce::StringArray texts;
    for (const auto& id : ids)
        texts.add(IdToText(id));
    return juce::String(kRemoteApp) + "#" + kPhysicalNetwork + "#" + juce::String(signature) + "#" + kIds + "#"
           + texts.joinIntoString(",");
}

bool PGO2_DragDescription::Read(const juce::String& text, PGO2_DragDescription& result)
{
    // Cleared first, so a failed read leaves no values of an earlier one.
    result = {};
    const auto fields = Split(text, '#');
    // A missing field reads as empty text.
    if (fields[0] != kRemoteApp || fields[1] != kPhysicalNetwork || fields[3] != kIds)
        return false;
    result.m_Signature = fields[2].getLargeIntValue();
    // Split returns one empty field for empty text, which would add an id to a drag that names
    // none.
    if (fields[4].isNotEmpty())
        for (const auto& idText : Split(fields[4], ','))
            result.m_InstanceIDs.add(IdFromText(idText));
    return true;
}
