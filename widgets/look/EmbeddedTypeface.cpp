/*
 * Opens a font held in memory with FreeType on first use and turns its glyphs into JUCE paths for
 * the CustomTypeface base to keep. The metric getters and loadGlyphIfPossible all go through
 * _Open, which tries once per typeface and replaces the placeholder ascent with the font's own.
 * Open faces share one FreeType library and take its lock while they are made and destroyed.
 * Loading a glyph takes no lock, so one typeface must not be used from two threads at once.
 */
#include "widgets/look/EmbeddedTypeface.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
/** The FreeType library every embedded face is opened with, shared by them and gone with the last. FreeType
    makes faces one at a time. */
struct Library
{
    Library()
    {
        // A null handle records the failure; _Open tests for it before making a face.
        if (FT_Init_FreeType(&library) != 0)
            library = nullptr;
    }
    ~Library()
    {
        if (library != nullptr)
            FT_Done_FreeType(library);
    }

    FT_Library library = nullptr;
    std::mutex lock;

    static std::shared_ptr<Library> Get()
    {
        // Covers both the check and the creation, so two threads cannot each make a library.
        static std::mutex creating;
        // Weak, so this static does not keep the library alive; after the last face has gone, the
        // next call makes a new one.
        static std::weak_ptr<Library> shared;
        const std::lock_guard<std::mutex> guard(creating);
        auto library = shared.lock();
        if (library == nullptr)
        {
            library = std::make_shared<Library>();
            shared = library;
        }
        return library;
    }
};

/** The outline in JUCE's units: the font's height (ascender to descender) is 1, y grows downwards. */
bool OutlineToPath(const FT_Outline& outline, float scaleX, juce::Path& destShape)
{
    // Font units grow upwards, hence the sign: with scaleX 1/2000, a point at y 1000 lands at
    // -0.5.
    const float scaleY = -scaleX;
    const auto* contours = outline.contours;
    const auto* tags = outline.tags;
    const auto* points = outline.points;

    for (int c = 0; c < outline.n_contours; ++c)
    {
        // FreeType lists each contour's last point: ends of 3 and 9 make the second contour run
        // from 4 to 9.
        const int startPoint = (c == 0) ? 0 : contours[c - 1] + 1;
        const int endPoint = contours[c];

        for (int p = startPoint; p <= endPoint; ++p)
        {
            const float x = scaleX * (float) points[p].x;
            const float y = scaleY * (float) points[p].y;

            if (p == startPoint)
            {
                // A contour may begin with a control point, but a path must begin on the curve. It
                // then starts at the last point, or halfway to it when that is a control point
                // too; the first point still serves as a control point below.
                if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Conic)
                {
                    float x2 = scaleX * (float) points[endPoint].x;
                    float y2 = scaleY * (float) points[endPoint].y;
                    if (FT_CURVE_TAG(tags[endPoint]) != FT_Curve_Tag_On)
                    {
                        x2 = (x + x2) * 0.5f;
                        y2 = (y + y2) * 0.5f;
                    }
                    destShape.startNewSubPath(x2, y2);
                }
                else
                {
                    destShape.startNewSubPath(x, y);
                }
            }

            if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_On)
            {
                if (p != startPoint)
                    destShape.lineTo(x, y);
            }
            else if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Conic)
            {
                // The last control point curves back to the contour's start.
                const int nextIndex = (p == endPoint) ? startPoint : p + 1;
                float x2 = scaleX * (float) points[nextIndex].x;
                float y2 = scaleY * (float) points[nextIndex].y;
                // Two conic control points in a row imply a curve point midway: (0, 0) and (10, 4)
                // give (5, 2). The second one then begins its own curve, so p is not advanced.
                if (FT_CURVE_TAG(tags[nextIndex]) == FT_Curve_Tag_Conic)
                {
                    x2 = (x + x2) * 0.5f;
                    y2 = (y + y2) * 0.5f;
                }
                else
                {
                    ++p;
                }
                destShape.quadraticTo(x, y, x2, y2);
            }
            else if (FT_CURVE_TAG(tags[p]) == FT_Curve_Tag_Cubic)
            {
                const int next1 = p + 1;
                const int next2 = (p == (endPoint - 1)) ? startPoint : (p + 2);
                // A cubic needs two control points and then a curve point. The range test comes
                // first so that the tags are not read past the contour; a broken triple rejects
                // the whole glyph.
                if (p >= endPoint || FT_CURVE_TAG(tags[next1]) != FT_Curve_Tag_Cubic
                    || FT_CURVE_TAG(tags[next2]) != FT_Curve_Tag_On)
                    return false;

                const float x2 = scaleX * (float) points[next1].x;
                const float y2 = scaleY * (float) points[next1].y;
                const float x3 = scaleX * (float) points[next2].x;
                const float y3 = scaleY * (float) points[next2].y;
                destShape.cubicTo(x, y, x2, y2, x3, y3);
                // With the loop's own step this passes the second control point and the end point.
                p += 2;
            }
        }
        destShape.closeSubPath();
    }
    return true;
}
} // namespace

struct EmbeddedTypeface::Face
{
    // Keeps the library alive until the face is closed: the destructor's body runs before this
    // member is released.
    std::shared_ptr<Library> library;
    FT_Face face = nullptr;

    ~Face()
    {
        if (face != nullptr)
        {
            // Released at the end of this block, before the library member can destroy the mutex.
            const std::lock_guard<std::mutex> guard(library->lock);
            FT_Done_Face(face);
        }
    }
};

EmbeddedTypeface::EmbeddedTypeface(const void* data, size_t size, const juce::String& family, const juce::String& style)
    : m_Data(data), m_Size(size)
{
    // The names serve lookups without opening the font; the ascent of 1 only stands in until _Open
    // sets the real one.
    setCharacteristics(family, style, 1.0f, L' ');
}

EmbeddedTypeface::~EmbeddedTypeface() = default;

bool EmbeddedTypeface::IsOpen() const
{
    return m_pFace != nullptr;
}

bool EmbeddedTypeface::_Open() const
{
    // A failed attempt returns normally and so counts as done: later calls do not retry, they just
    // find m_pFace null.
    std::call_once(m_Opened, [this] {
        auto face = std::make_unique<Face>();
        face->library = Library::Get();
        {
            const std::lock_guard<std::mutex> guard(face->library->lock);
            if (face->library->library == nullptr
                || FT_New_Memory_Face(face->library->library, static_cast<const FT_Byte*>(m_Data), (FT_Long) m_Size, 0,
                                      &face->face)
                       != 0)
                return;
            // Characters are looked up by Unicode value; a font without such a map falls back to
            // its first one.
            if (FT_Select_Charmap(face->face, ft_encoding_unicode) != 0 && face->face->num_charmaps > 0)
                FT_Set_Charmap(face->face, face->face->charmaps[0]);
        }
        const FT_Face opened = face->face;
        // The names given beforehand must be the font's own: fonts are looked up by them.
        jassert(name == juce::String(opened->family_name) && style == juce::String(opened->style_name));
        // The descender is normally negative, so the subtraction adds: 1500 and -500 give 1500 /
        // 2000 = 0.75.
        const float ascent = (float) opened->ascender / (float) (opened->ascender - opened->descender);
        auto* self = const_cast<EmbeddedTypeface*>(this);
        self->setCharacteristics(name, style, ascent, L' ');
        // Stored last, so a non-null m_pFace means that the ascent is set too.
        m_pFace = std::move(face);
    });
    return m_pFace != nullptr;
}

float EmbeddedTypeface::getAscent() const
{
    // The result is ignored: if the font does not open, the placeholder metrics are returned.
    _Open();
    return CustomTypeface::getAscent();
}

float EmbeddedTypeface::getDescent() const
{
    // The base derives the descent as 1 minus the ascent, so it depends on opening just as much.
    _Open();
    return CustomTypeface::getDescent();
}

float EmbeddedTypeface::getHeightToPointsFactor() const
{
    _Open();
    return CustomTypeface::getHeightToPointsFactor();
}

// Called by the base for a character it has no glyph for yet; true means that addGlyph has stored
// one.
bool EmbeddedTypeface::loadGlyphIfPossible(juce::juce_wchar character)
{
    if (! _Open())
        return false;

    const FT_Face face = m_pFace->face;
    // A character the font lacks gives index 0, whose missing-glyph shape is loaded like any
    // other.
    const auto glyphIndex = FT_Get_Char_Index(face, (FT_ULong) character);
    // Unscaled loading gives font units, so no size has to be set on the face and dividing by the
    // height is enough.
    if (FT_Load_Glyph(face, glyphIndex,
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM | FT_LOAD_NO_HINTING)
            != 0
        || face->glyph->format != ft_glyph_format_outline)
        return false;

    const float scale = 1.0f / (float) (face->ascender - face->descender);
    juce::Path shape;
    if (! OutlineToPath(face->glyph->outline, scale, shape))
        return false;

    addGlyph(character, shape, (float) face->glyph->metrics.horiAdvance * scale);

    // Pairs are stored with the left-hand glyph, so this must follow addGlyph. The loop tries
    // every mapped character on the right; index 0 marks the end of the map.
    if ((face->face_flags & FT_FACE_FLAG_KERNING) != 0)
    {
        const float height = (float) (face->ascender - face->descender);
        FT_UInt rightGlyphIndex = 0;
        auto rightCharCode = FT_Get_First_Char(face, &rightGlyphIndex);
        while (rightGlyphIndex != 0)
        {
            FT_Vector kerning;
            // Unscaled kerning is in font units too: -100 at a height of 2000 becomes -0.05.
            if (FT_Get_Kerning(face, glyphIndex, rightGlyphIndex, ft_kerning_unscaled, &kerning) == 0 && kerning.x != 0)
                addKerningPair(character, (juce::juce_wchar) rightCharCode, (float) kerning.x / height);
            rightCharCode = FT_Get_Next_Char(face, rightCharCode, &rightGlyphIndex);
        }
    }
    return true;
}
