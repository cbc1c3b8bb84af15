#pragma once

#include <cstdint>
#include <string>

namespace CNM
{

/** The engine's byte string: text is carried as opaque 8-bit bytes, never converted.
    A plain value; not synchronised. */
class String
{
public:
    String() = default;
    String(const char* text) : m_Text(text != nullptr ? text : "") {}
    String(const char* text, size_t length) : m_Text(text, length) {}
    String(const std::string& text) : m_Text(text) {}

    static String _CreateFromInteger(int value);

    int length() const noexcept { return (int) m_Text.size(); }
    bool isEmpty() const noexcept { return m_Text.empty(); }
    const char* c_str() const noexcept { return m_Text.c_str(); }
    const std::string& std() const noexcept { return m_Text; }
    char operator[](int index) const noexcept { return m_Text[(size_t) index]; }
    void clear() noexcept { m_Text.clear(); }
    /** Replaces the text with length bytes (in place when they fit). */
    void assign(const char* text, size_t length)
    {
        // Cleared and appended rather than assigned: the append path is the short one when the text fits.
        m_Text.clear();
        if (text != nullptr)
            m_Text.append(text, length);
    }

    int indexOf(int start, const String& sub) const;
    int compareIgnoreCase(const String& other) const;
    int compareNatural(const String& other) const;
    String paddedLeft(char pad, int width) const;
    String substring(int start, int end) const;

    String& operator+=(const String& other)
    {
        m_Text += other.m_Text;
        return *this;
    }
    String& operator+=(const char* other)
    {
        m_Text += (other != nullptr ? other : "");
        return *this;
    }
    String& operator+=(char c)
    {
        m_Text += c;
        return *this;
    }

    bool operator==(const String& other) const { return m_Text == other.m_Text; }
    bool operator!=(const String& other) const { return m_Text != other.m_Text; }
    bool operator==(const char* other) const { return m_Text == (other != nullptr ? other : ""); }
    bool operator!=(const char* other) const { return ! operator==(other); }

private:
    std::string m_Text;
};

String operator+(const char* a, const String& b);
String operator+(const String& a, const String& b);
String operator+(const String& a, const char* b);

} // namespace CNM
