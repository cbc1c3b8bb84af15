/*
 * Builds the nodes of a markup tree, resolves their styles, flows them into lines and paints their
 * boxes. PrepareDOM has to run before CalcLayout, which takes its fonts from m_Style, and Render
 * uses the boxes and images that the last CalcLayout left. Layout passes a pen along the tree: the
 * m_EndX and m_EndY of one node are the start of its next sibling. Text lines and bullets go to
 * the renderer as items, while Render paints only backgrounds, rules and images.
 */
#include "widgets/markup/ETV_Tag.h"

#include "widgets/markup/ETV_Parser.h"
#include "widgets/markup/ETV_Renderer.h"
#include "widgets/markup/ETV_ResourceCache.h"

#include <cmath>

namespace
{
constexpr int s_RuleHeight = 33; // the integer height of a plain font of height 33

int TextWidth(const juce::Font& font, const juce::String& text)
{
    return (int) std::ceil(font.getStringWidthFloat(text));
}

/** The number written after the first character ("H12" gives 12), saturating instead of overflowing. */
int HeadingNumber(const juce::String& name)
{
    // 64 bits hold the largest step, 2147483647 * 10 + 9, so the clamp acts before anything can
    // overflow.
    juce::int64 value = 0;

    for (auto p = name.getCharPointer() + 1; ! p.isEmpty() && juce::CharacterFunctions::isDigit(*p); ++p)
        value = juce::jmin((juce::int64) std::numeric_limits<int>::max(), value * 10 + (*p - '0'));

    return (int) value;
}

juce::Colour Lighten(juce::Colour colour)
{
    // Takes away two sevenths of the distance to white: 0 becomes 72 and 255 stays 255.
    auto lighten = [](juce::uint8 c) { return (juce::uint8)(255.0f - (float) (255 - c) * 0.71428573f); };
    return juce::Colour(lighten(colour.getRed()), lighten(colour.getGreen()), lighten(colour.getBlue()),
                        colour.getAlpha());
}

/** "#" and hexadecimal digits (others skipped), less 0x1000000: "#rrggbb" is opaque, "#aarrggbb" one less alpha. */
juce::uint32 ParseBackground(const juce::String& value)
{
    juce::uint32 argb = 0;

    for (auto p = value.getCharPointer() + 1; ! p.isEmpty();)
    {
        const int digit = juce::CharacterFunctions::getHexDigitValue(p.getAndAdvance());

        if (digit >= 0)
            argb = (argb << 4) | (juce::uint32) digit;
    }

    // Unsigned arithmetic wraps here: "#FF0000" is read as 0x00FF0000 and becomes 0xFFFF0000,
    // opaque red.
    return argb - 0x1000000u;
}
} // namespace

ETV_Tag::ETV_Tag(int id, ETV_ResourceCache* cache) : m_pCache(cache), m_ID(id) {}

ETV_Tag::ETV_Tag(const juce::StringArray& tokens, int id, ETV_ResourceCache* cache) : ETV_Tag(id, cache)
{
    // Set before the loop, which tests it for IMG. Slashes go from both ends, so "br/" becomes
    // "BR".
    m_Name = tokens[0].trimCharactersAtEnd("/").trimCharactersAtStart("/").toUpperCase().trim();

    for (int i = 1; i < tokens.size(); ++i)
    {
        const auto parts = ETV_Parser::SplitProtected(tokens[i], '=', true);

        if (parts.size() != 2)
            continue;

        const auto key = parts[0].toUpperCase();
        const auto value = parts[1].trimCharactersAtStart("\"'").trimCharactersAtEnd("\"'");
        m_Attributes.setValue(key, value);

        // Start loading now, so that the image arrives while the rest of the text is parsed.
        if (m_Name == "IMG" && key == "SRC" && m_pCache != nullptr)
            m_pCache->PreLoad(value);
    }
}

std::unique_ptr<ETV_Tag> ETV_Tag::CreateText(const juce::String& text, int id, ETV_ResourceCache* cache)
{
    std::unique_ptr<ETV_Tag> run(new ETV_Tag(id, cache));
    // The name stays empty, and that is what makes IsText true.
    run->m_Text = text;
    return run;
}

void ETV_Tag::AddChild(ETV_Tag* child)
{
    child->m_pParent = this;
    m_Children.add(child);
}

// The search stops at the first node that has the key, so an empty inner "HREF" hides an outer
// one.
juce::String ETV_Tag::GetHRef() const
{
    for (auto* tag = this; tag != nullptr; tag = tag->m_pParent)
        if (tag->m_Attributes.containsKey("HREF"))
            return tag->m_Attributes.getValue("HREF");

    return {};
}

bool ETV_Tag::IsInLink() const
{
    for (auto* tag = this; tag != nullptr; tag = tag->m_pParent)
        if (tag->m_Name == "A")
            return true;

    return false;
}

//==============================================================================
void ETV_Tag::PrepareDOM()
{
    // Starting from a fresh copy lets this run before every layout: without it a link would grow
    // lighter each time. The root has no parent and keeps the style it was given.
    if (m_pParent != nullptr)
        m_Style = m_pParent->m_Style;

    // The font style is replaced, not combined: an "I" inside a "B" is italic only.
    if (m_Name == "B")
        m_Style.setValue(ETV_Style::FontStyle, 1);
    else if (m_Name == "I")
        m_Style.setValue(ETV_Style::FontStyle, 2);
    else if (m_Name == "U")
        m_Style.setValue(ETV_Style::FontStyle, 4);
    else if (m_Name == "A")
    {
        m_Style.SetColour(ETV_Style::FgColour, Lighten(m_Style.GetTextColour()));
        m_Style.setValue(ETV_Style::FontStyle, 4);
    }
    else if (m_Name.length() >= 2 && m_Name[0] == 'H' && juce::CharacterFunctions::isDigit(m_Name[1]))
    {
        // "H2" gives size index 2 and so a height of 50. The digit test above keeps "HR" out.
        m_Style.setValue(ETV_Style::FontSize, HeadingNumber(m_Name));
    }

    // Read after the name, so a declaration wins: "font-weight: bold" on an "I" replaces italic by
    // bold.
    const auto declarations = m_Attributes.getValue("STYLE");

    if (declarations.isNotEmpty())
    {
        for (auto& item : ETV_Parser::SplitProtected(declarations, ';', true))
        {
            juce::StringArray parts;
            parts.addTokens(item, ":", {});

            if (parts.size() != 2)
                continue;

            const auto key = parts[0].trim().toUpperCase();
            const auto value = parts[1].trim().toUpperCase();

            if (key == "TEXT-ALIGN")
            {
                if (value == "CENTER")
                    m_Style.setValue(ETV_Style::Justification, ETV_Style::JustifyCentred);
            }
            else if (key == "FONT-WEIGHT")
            {
                if (value == "BOLD")
                    m_Style.setValue(ETV_Style::FontStyle, 1);
            }
            else if (key == "BACKGROUND-COLOR")
            {
                // A colour not written with "#" gives 0, fully transparent, which also cancels an
                // inherited background.
                m_Style.setValue(ETV_Style::BkgColour, value.startsWithChar('#') ? (int) ParseBackground(value) : 0);
            }
        }
    }

    for (auto* child : m_Children)
        child->PrepareDOM();
}

//==============================================================================
void ETV_Tag::CalcLayout(int left, int right, int x, int y, ETV_Renderer* renderer)
{
    m_Left = left;
    m_Right = right;
    m_StartX = x;
    m_StartY = y;
    m_pRenderer = renderer;
    m_EndX = x;
    m_EndY = y;
    m_Box = { x, y, 0, 0 };
    m_Image = {};

    if (IsText())
    {
        _LayoutText();
        return;
    }

    const float lh = m_Style.GetFont().getHeight();

    if (m_Name == "BR")
    {
        m_EndX = m_Left;
        m_EndY = (int) ((float) m_StartY + lh);
    }
    else if (m_Name == "HR")
    {
        _LineBreakBefore();
        m_Box = { m_Left, m_StartY, m_Right - m_Left, s_RuleHeight };
        m_EndX = m_Left;
        m_EndY = m_StartY + s_RuleHeight;
    }
    else if (m_Name == "IMG")
    {
        _LineBreakBefore();
        const auto source = m_Attributes.getValue("SRC");

        if (m_pCache != nullptr && ! m_pCache->Lookup(source, m_Image))
            m_pCache->PreLoad(source); // shown at the next layout after it has arrived

        // The image keeps its own size, whatever width is available. A null image measures 0 by 0
        // and takes no room.
        m_Box = { m_Left, m_StartY, m_Image.getWidth(), m_Image.getHeight() };
        m_EndX = m_Left;
        m_EndY = m_StartY + m_Box.getHeight();
    }
    else if (m_Name == "UL")
    {
        _LayoutList();
    }
    else
    {
        _LayoutChildren();
    }
}

// Moves the start down one line unless it is at x 0: a start at x 30, y 0 with height 20 becomes y
// 20. Callers must read m_StartY after this call.
void ETV_Tag::_LineBreakBefore()
{
    if (m_StartX >= 1)
    {
        m_EndX = m_Left;
        m_StartY = (int) ((float) m_StartY + m_Style.GetFont().getHeight());
    }
}

void ETV_Tag::_LayoutText()
{
    auto t = m_Text;

    if (m_StartX == m_Left)
        t = t.trimStart();

    t = t.replace("&nbsp;", "_");

    const auto font = m_Style.GetFont();
    const float lh = font.getHeight();
    const int lineHeight = (int) lh;
    const int w = TextWidth(font, t);

    if (m_StartX + w <= m_Right)
    {
        if (t.isNotEmpty())
            m_pRenderer->Add(new ETV_RendererText(this, { m_StartX, m_StartY, w, lineHeight }, t));

        m_EndX = m_StartX + w;
        // The end is the top of the last line, not its bottom, so the next sibling goes on along
        // the same line.
        m_EndY = m_StartY;
        m_Box = { m_StartX, m_StartY, w, lineHeight };
        return;
    }

    // Blanks and non-breaking spaces ("_") are where the run may break.
    juce::StringArray words;
    {
        juce::String word;
        for (auto p = t.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == ' ' || c == '_')
            {
                words.add(word);
                word.clear();
            }
            else
            {
                word += c;
            }
        }
        // Added even when empty: "a " gives "a" and "", joined again below as "a ", so the gap
        // before the next run survives. Several blanks in a row shrink to one.
        words.add(word);
    }

    const bool leadingBlank = t.startsWithChar(' ') || t.startsWithChar('_');
    int x = m_StartX;
    int y = m_StartY;
    juce::String line;
    int lineWidth = w;
    int lines = 0;

    for (auto& word : words)
    {
        // A leading blank counts only behind an earlier run on the same line; at the left edge it
        // is dropped.
        juce::String candidate;

        if (line.isEmpty())
            candidate = (leadingBlank && x > m_Left) ? " " + word : word;
        else
            candidate = line + (line.endsWithChar(' ') ? "" : " ") + word;

        const int candidateWidth = TextWidth(font, candidate);

        // With m_Right at 100, a candidate of width 50 from x 60 does not fit: the line so far is
        // shown and the word opens the next one. A word is never split, so one wider than the line
        // runs past m_Right.
        if (x + candidateWidth > m_Right)
        {
            if (line.trim().isNotEmpty())
                m_pRenderer->Add(new ETV_RendererText(this, { x, y, lineWidth, lineHeight }, line));

            x = m_Left;
            y = (int) ((float) y + lh);
            ++lines;
            line = word;
            lineWidth = TextWidth(font, word);
        }
        else
        {
            line = candidate;
            lineWidth = candidateWidth;
        }
    }

    if (line.isNotEmpty())
    {
        m_pRenderer->Add(new ETV_RendererText(this, { x, y, lineWidth, lineHeight }, line));
        ++lines;
    }

    // Three lines of height 20 from y 40 make a box 60 high and end at y 80, the top of the third.
    m_Box = { m_Left, m_StartY, m_Right - m_Left, (int) ((float) lines * lh) };
    m_EndY = (int) ((float) (lines - 1) * lh + (float) m_StartY);
    m_EndX = x + lineWidth;
}

void ETV_Tag::_LayoutList()
{
    const float lh = m_Style.GetFont().getHeight();
    const int bullet = (int) lh;

    _LineBreakBefore();

    int y = m_StartY;
    int right = m_Left;
    int bottom = m_StartY;

    for (auto* child : m_Children)
    {
        m_pRenderer->Add(new ETV_RendererBullet(child, { m_Left, y, bullet, bullet }));
        // Only the first line is indented, by the bullet's width: the child gets m_Left as its
        // left edge, so its wrapped lines go back under the bullet.
        child->CalcLayout(m_Left, m_Right, (int) ((float) m_Left + lh), y, m_pRenderer);
        // For text, m_EndY is the top of its last line, so one more line height reaches the next
        // item.
        y = (int) ((float) child->m_EndY + lh);
        right = juce::jmax(right, child->m_Box.getRight());
        bottom = juce::jmax(bottom, child->m_Box.getBottom());
    }

    m_Box = { m_Left, m_StartY, right - m_Left, bottom - m_StartY };
    m_EndX = m_Left;
    m_EndY = y;
}

void ETV_Tag::_LayoutChildren()
{
    int x = m_StartX;
    int y = m_StartY;

    for (auto* child : m_Children)
    {
        child->CalcLayout(m_Left, m_Right, x, y, m_pRenderer);
        x = child->m_EndX;
        y = child->m_EndY;
    }

    m_EndX = x;
    m_EndY = y;

    if (m_Children.isEmpty())
    {
        m_Box = { m_Left, m_StartY, m_Right - m_Left, 0 };
    }
    else
    {
        int leftmost = std::numeric_limits<int>::max();
        int rightmost = std::numeric_limits<int>::min();
        int bottom = m_StartY;

        for (auto* child : m_Children)
        {
            leftmost = juce::jmin(leftmost, child->m_Box.getX());
            rightmost = juce::jmax(rightmost, child->m_Box.getRight());
            bottom = juce::jmax(bottom, child->m_Box.getBottom());
        }

        m_Box = { leftmost, m_StartY, rightmost - leftmost, bottom - m_StartY };
    }

    // Paragraphs and headings end their line (they do not break it before themselves).
    if (m_Name == "P" || m_Name.startsWithChar('H'))
    {
        // The next sibling starts at the left edge under the box. Any name beginning with H that
        // reaches this point counts, numbered or not.
        m_EndX = m_Left;
        m_EndY = m_Box.getBottom();
        m_Box.setWidth(m_Right);
    }
}

//==============================================================================
void ETV_Tag::Render(juce::Graphics& g, int dx, int dy)
{
    const auto box = m_Box.translated(dx, dy);
    const auto background = m_Style.GetBackgroundColour();

    // Painted before the children, so that they lie on top. A child that inherits the colour fills
    // its own box again.
    if (background.getAlpha() != 0)
    {
        g.setColour(background);
        g.fillRect(box);
    }

    if (m_Name == "HR" && box.getWidth() > 0)
    {
        g.setColour(juce::Colours::lightgrey);
        // One pixel high, halfway down: a box 33 high at y 10 has its line at y 26.
        g.fillRect(box.getX(), box.getY() + box.getHeight() / 2, box.getWidth(), 1);
    }

    if (m_Image.isValid())
        g.drawImage(m_Image, box.toFloat(), juce::RectanglePlacement::centred);

    for (auto* child : m_Children)
        child->Render(g, dx, dy);
}
