/*
 * Builds a JSON tree through the DM_Writer calls. A stack of pointers holds the open containers,
 * with the root at the bottom: each begin call adds a container to the innermost one and pushes
 * it, the put calls add members to the innermost one, and end goes back to the one around it.
 */
#include "model/native/DM_TreeWriter.h"

#include "foundation/KJSONUtils.h"

using KJSONUtils::JSONUtils;

DM_TreeWriter::DM_TreeWriter(DM_H::Value& root, DM_H::Allocator& allocator) : m_Allocator(allocator)
{
    // Room for the root and seven nested levels; deeper nesting only makes the stack grow.
    m_Open.reserve(8);
    m_Open.push_back(&root);
}

void DM_TreeWriter::put(DM_Tag tag, bool value)
{
    JSONUtils::addMember(current(), DM_H::key(tag), value, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, int32_t value)
{
    JSONUtils::addMember(current(), DM_H::key(tag), value, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, uint32_t value)
{
    JSONUtils::addMember(current(), DM_H::key(tag), value, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, const char* text)
{
    JSONUtils::addMember(current(), DM_H::key(tag), text, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, const std::string& text)
{
    JSONUtils::addMember(current(), DM_H::key(tag), text, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, const KIP& address)
{
    JSONUtils::addMember(current(), DM_H::key(tag), address, m_Allocator);
}

void DM_TreeWriter::put(DM_Tag tag, const std::vector<std::string>& texts)
{
    JSONUtils::addMember(current(), DM_H::key(tag), texts, m_Allocator);
}

// The text is referred to, not copied, so it must outlive the tree, as a string literal does.
void DM_TreeWriter::putConstant(DM_Tag tag, const char* text)
{
    current().AddMember(rapidjson::StringRef(DM_H::key(tag)), rapidjson::StringRef(text), m_Allocator);
}

void DM_TreeWriter::beginObject(DM_Tag tag)
{
    m_Open.push_back(&JSONUtils::addObject(current(), DM_H::key(tag), m_Allocator));
}

void DM_TreeWriter::beginArray(DM_Tag tag)
{
    m_Open.push_back(&JSONUtils::addArray(current(), DM_H::key(tag), m_Allocator));
}

// The innermost container must be an array.
void DM_TreeWriter::beginElement()
{
    auto& array = current();
    array.PushBack(DM_H::Value(rapidjson::kObjectType), m_Allocator);
    // The address is taken after PushBack, which may move the array's elements.
    m_Open.push_back(&array[array.Size() - 1]);
}

// Each begin call needs exactly one end; one too many would take the root off the stack.
void DM_TreeWriter::end()
{
    m_Open.pop_back();
}
