#pragma once

#include <vector>

#include "model/native/DM_Writer.h"

/** A DM_Writer that builds the values into a tree: members go into the object (or elements into the array)
    it is made with, nested objects and arrays into their parents. What the model's writeTo(Value&, Allocator&)
    members give. Texts are copied into the allocator, keys and constant texts referred to. */
class DM_TreeWriter : public DM_Writer
{
public:
    DM_TreeWriter(DM_H::Value& root, DM_H::Allocator& allocator);

    void put(DM_Tag tag, bool value) override;
    void put(DM_Tag tag, int32_t value) override;
    void put(DM_Tag tag, uint32_t value) override;
    void put(DM_Tag tag, const char* text) override;
    void put(DM_Tag tag, const std::string& text) override;
    void put(DM_Tag tag, const KIP& address) override;
    void put(DM_Tag tag, const std::vector<std::string>& texts) override;
    void putConstant(DM_Tag tag, const char* text) override;

    void beginObject(DM_Tag tag) override;
    void beginArray(DM_Tag tag) override;
    void beginElement() override;
    void end() override;

protected:
    /** The innermost open object or array. */
    DM_H::Value& current() noexcept { return *m_Open.back(); }

    DM_H::Allocator& m_Allocator;

private:
    // Only the innermost container grows, so the places of the ones around it stay put.
    std::vector<DM_H::Value*> m_Open;
};
