#pragma once

#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace modeltest
{

/** Parses a JSON text; the test fails when it is not JSON. */
inline rapidjson::Document parse(const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    EXPECT_FALSE(doc.HasParseError()) << "not JSON: " << text;
    return doc;
}

/** The compact text of a value, as the document is stored. */
inline std::string compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

/** Any JSON text in compact form (to write goldens readably). */
inline std::string compactText(const std::string& text)
{
    return compact(parse(text));
}

/** What a record's writeTo puts into a fresh object. */
template <typename Record>
std::string written(const Record& record)
{
    rapidjson::Document doc(rapidjson::kObjectType);
    record.writeTo(doc, doc.GetAllocator());
    return compact(doc);
}

} // namespace modeltest

#include <fstream>
#include <sstream>

#include "model/native/DM_Channel.h"
#include "model/native/DM_ProgramSource.h"

namespace modeltest
{

/** Instance counters are process-wide; a test starts them from 0 as a document load does. */
inline void resetInstanceCounters()
{
    DM_Partyline::s_id = 0;
    DM_TalkToMultiplePartylines::s_id = 0;
    DM_PublicAddress::s_id = 0;
    DM_ControlOutput::s_id = 0;
    DM_FastRoleSwitch::s_id = 0;
    DM_ProgramSource::s_id = 0;
}

#ifdef MODEL_GOLDEN_DIR
/** The text of a golden document of tests/model/native/golden. */
inline std::string goldenText(const std::string& name)
{
    std::ifstream in(std::string(MODEL_GOLDEN_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing golden file " << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

} // namespace modeltest
