#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** The files the Windows setup program carries inside itself, by name: bytes that live as long as the program
    (its resources, or a test's own arrays). Names are compared exactly, case included. */
class PayloadTable
{
public:
    struct Entry
    {
        juce::String name;
        const void* bytes = nullptr;
        size_t size = 0;
    };

    PayloadTable() = default;
    explicit PayloadTable(std::vector<Entry> entries) : m_Entries(std::move(entries)) {}

    /** The bytes of the named file; false when the table has no file of that name. */
    bool operator()(const juce::String& name, const void*& bytes, size_t& size) const;

    const std::vector<Entry>& GetEntries() const { return m_Entries; }

private:
    std::vector<Entry> m_Entries;
};
