/*
 * Splits log text into lines and fields and keeps the level and text of each line in two arrays
 * that share an index, which the queries then search. Read parses what was logged after the mark
 * set by Clear, while ReadText parses a whole text. Each reading replaces the one before it, so
 * queries answer from the last reading and see later log lines after another Read.
 */
#pragma once

#include "foundation/NSLogger.h"

#include <juce_core/juce_core.h>

/** The installer's lines of the application log (level and text), read back from the log's file. */
class InstallerLog
{
public:
    /** Every line written since the last Clear. */
    void Read(NSLogger& logger)
    {
        /* Flushed before the file is loaded, so that lines still waiting to be written are not
           missed. */
        logger.Flush(10000);
        ReadText(logger.getLogFile().loadFileAsString().substring(m_Start));
    }
    /** Every line of a log's text (another program's log file). */
    void ReadText(const juce::String& text)
    {
        m_Levels.clear();
        m_Texts.clear();
        for (const auto& line : juce::StringArray::fromLines(text))
        {
            const auto fields = _Fields(line);
            /* Lines with fewer than three fields, such as blank ones, are skipped. Fields after
               the third are dropped. */
            if (fields.size() >= 3)
            {
                m_Levels.add(fields[1].trim());
                m_Texts.add(fields[2]);
            }
        }
    }
    /** Forgets what was written so far. */
    void Clear(NSLogger& logger)
    {
        logger.Flush(10000);
        /* A count of characters, not bytes, to match the substring call in Read. The lines already
           parsed stay until the next reading. */
        m_Start = logger.getLogFile().loadFileAsString().length();
    }

    bool Has(const juce::String& level, const juce::String& text) const
    {
        for (int i = 0; i < m_Texts.size(); ++i)
            if (m_Levels[i] == level && m_Texts[i] == text)
                return true;
        return false;
    }
    juce::StringArray Errors() const { return _Of("Error"); }
    /** The step banners: 70 characters of "> " ... dashes. */
    juce::StringArray Banners() const
    {
        juce::StringArray banners;
        for (const auto& text : _Of("Info"))
            if (text.startsWith("> ") && text.endsWith("----"))
                banners.add(text);
        return banners;
    }
    juce::String Text() const
    {
        juce::String all;
        for (int i = 0; i < m_Texts.size(); ++i)
            all << m_Levels[i] << ": " << m_Texts[i] << "\n";
        return all;
    }

private:
    juce::StringArray _Of(const juce::String& level) const
    {
        juce::StringArray texts;
        for (int i = 0; i < m_Texts.size(); ++i)
            if (m_Levels[i] == level)
                texts.add(m_Texts[i]);
        return texts;
    }

    /** The ";"-separated fields with the log's escapes undone. */
    static juce::StringArray _Fields(const juce::String& line)
    {
        juce::StringArray fields;
        juce::String field;
        for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            /* An escaped separator stays in its field: "a\;b" gives the one field "a;b". A
               backslash at the end of the line has nothing to escape and is kept. */
            if (c == '\\' && ! (p + 1).isEmpty())
            {
                ++p;
                const auto e = *p;
                field += e == 'r' ? juce::String("\r") : e == 'n' ? juce::String("\n") : juce::String::charToString(e);
            }
            else if (c == ';')
            {
                fields.add(field);
                field.clear();
            }
            else
                field += juce::String::charToString(c);
        }
        /* The last field has no separator after it, so it is added here; an empty line gives one
           empty field. */
        fields.add(field);
        return fields;
    }

    int m_Start = 0;
    juce::StringArray m_Levels;
    juce::StringArray m_Texts;
};
