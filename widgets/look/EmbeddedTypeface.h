#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <mutex>

/** A typeface read from font bytes compiled into the program, in place: the bytes are never copied, and the font
    is opened only when a glyph or a metric is first asked for, so a face no text uses costs nothing. Its glyphs,
    advances and metrics are those JUCE's own typeface gives for the same bytes. The family and style name the
    face before it is opened; they must be the font's own. Used where fonts are: the message thread. */
class EmbeddedTypeface : public juce::CustomTypeface
{
public:
    /** The bytes must stay where they are for the life of the typeface (the program's own data does). */
    EmbeddedTypeface(const void* data, size_t size, const juce::String& family, const juce::String& style);
    ~EmbeddedTypeface() override;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;

    /** True once the font has been opened (something measured or drew with it). */
    bool IsOpen() const;

protected:
    bool loadGlyphIfPossible(juce::juce_wchar character) override;

private:
    struct Face;

    /** Opens the font on the first call; false when the bytes are no font. */
    bool _Open() const;

    const void* m_Data;
    size_t m_Size;
    mutable std::once_flag m_Opened;
    mutable std::unique_ptr<Face> m_pFace;

    JUCE_DECLARE_NON_COPYABLE(EmbeddedTypeface)
};
