/*
 * Builds message and question boxes and shows them through the popup manager. Each static show
 * function gets a box from _CreateBox, fills it with _Setup and then either waits for the answer
 * or, in the callback overload, returns while the box is still open. Body text is first turned
 * into markup for the HTML viewer, upper-cased except for spans marked as written.
 * PopupInfoManager owns the boxes, so the show functions work with plain pointers.
 */
#include "widgets/popups/PopupInfo.h"

#include "foundation/QuestionAsker.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/markup/HTMLEDITORTag.h"
#include "widgets/help/HelpProvider.h"
#include "widgets/look/ImageResources.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupInfoManager.h"
#include "widgets/popups/PopupManager.h"
#include "widgets/popups/ProgressOverlay.h"

namespace
{
constexpr int kIconSize = 70;
constexpr int kIconInset = 7;
constexpr int kBodyInset = 35;
constexpr int kBodyFontSize = 16;
constexpr int kMinBodyWidth = 350;

struct IconRow
{
    int type;
    int imageId;
    int colourId;
};

// Question and warning boxes share the same image and colour.
const IconRow kIcons[] = {
    { PopupInfoIcon_Question, ImageResources::IMG_Warning, CPID_PopupInfo_WarningIcon },
    { PopupInfoIcon_Error, ImageResources::IMG_Error, CPID_PopupInfo_ErrorIcon },
    { PopupInfoIcon_Information, ImageResources::IMG_Info, CPID_PopupInfo_InfoIcon },
    { PopupInfoIcon_Warning, ImageResources::IMG_Warning, CPID_PopupInfo_WarningIcon },
};

/** The entities the viewer decodes; they are matched exactly, so upper-casing must leave them alone. */
const char* const kEntities[] = { "&nbsp;", "&amp;", "&gt;", "&lt;" };

/** Length of the entity starting at index (matched ignoring case), or 0. */
int EntityLengthAt(const juce::String& text, int index, juce::String* written = nullptr)
{
    for (auto* entity : kEntities)
    {
        const juce::String name(entity);
        // Near the end of the text substring just returns less, which then fails to match. The
        // caller gets the listed spelling, so "&NBSP;" comes back as "&nbsp;".
        if (text.substring(index, index + name.length()).equalsIgnoreCase(name))
        {
            if (written != nullptr)
                *written = name;
            return name.length();
        }
    }
    return 0;
}

/** Length of the viewer tag starting at index ("<" up to its ">"), or 0 when no tag of the viewer starts there. */
int TagLengthAt(const juce::String& text, int index)
{
    // For "<br/>" the name is "br", the scan stops at the ">" at offset 4 and the result is 5. In
    // "1 < 2" a space follows the "<", so there is no name and the result is 0.
    const int length = text.length();
    int i = index + 1;
    if (i < length && text[i] == '/')
        ++i;
    const int nameStart = i;
    while (i < length && (juce::CharacterFunctions::isLetterOrDigit(text[i]) || text[i] == '!'))
        ++i;
    if (i == nameStart || HTMLEditor_FindTag(text.substring(nameStart, i)) == HTMLEDITORTag_Text)
        return 0;
    // The name must end here, otherwise a known tag name at the start of something longer, such as
    // "br-x", would pass as a tag.
    if (i < length && ! (text[i] == '>' || text[i] == '/' || juce::CharacterFunctions::isWhitespace(text[i])))
        return 0;
    for (; i < length; ++i)
    {
        // A second "<" before any ">" means the first one was plain text.
        if (text[i] == '<')
            return 0;
        if (text[i] == '>')
            return i - index + 1;
    }
    return 0;
}

/** Plain text (a title) in upper case, except the spans a caller marked to be shown as written. */
juce::String UpperCaseExceptAsWritten(const juce::String& text)
{
    juce::String result;
    bool asWritten = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // The marks only switch the mode and are not copied to the result.
        if (c == QuestionAsker::AsWrittenOpen || c == QuestionAsker::AsWrittenClose)
            asWritten = c == QuestionAsker::AsWrittenOpen;
        else
            result << juce::String::charToString(asWritten ? c : juce::CharacterFunctions::toUpperCase(c));
    }
    return result;
}

juce::Colour PaletteColour(int colourId)
{
    return juce::LookAndFeel::getDefaultLookAndFeel().findColour(colourId);
}
} // namespace

//==============================================================================
PopupInfo::PopupInfo() : m_Body(nullptr, false, nullptr)
{
    m_Icon.m_Shadow = true;
    m_TitleLabel.colourID = CPID_PopupInfo_Fg;
    m_TitleLabel.justification = juce::Justification::centred;
    m_Body.style = HTMLEditor_Style(kBodyFontSize, PaletteColour(CPID_PopupInfo_Fg));
    addAndMakeVisible(m_Icon);
    addAndMakeVisible(m_TitleLabel);
    addAndMakeVisible(m_Body);
}

PopupInfo::~PopupInfo()
{
    if (auto* list = PopupInfoManager::m_pInstance)
        list->Remove(this);
}

juce::String PopupInfo::EscapeText(const juce::String& text)
{
    // The ampersand goes first; otherwise the "&" of a fresh "&lt;" would be escaped again to
    // "&amp;lt;".
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;");
}

// Walks the text once and passes on known tags and entities while escaping stray "&" and "<". For
// example, "a & b", a line break and "1 < 2" become "<div>A &amp; B<br>1 &lt; 2</div>".
juce::String PopupInfo::MakeBodyMarkup(const juce::String& text)
{
    juce::String body;
    const int length = text.length();
    bool asWritten = false;
    // The loop header does not advance i, so each branch must do it, by one character or by the
    // whole entity or tag.
    for (int i = 0; i < length;)
    {
        const juce::juce_wchar c = text[i];
        if (c == QuestionAsker::AsWrittenOpen || c == QuestionAsker::AsWrittenClose)
        {
            asWritten = c == QuestionAsker::AsWrittenOpen;
            ++i;
        }
        else if (asWritten)
        {
            // A path or name shown as it stands: no markup, no upper case.
            if (c == '\n')
                body << "<br>";
            else
                body << (c == '&'   ? juce::String("&amp;")
                         : c == '<' ? juce::String("&lt;")
                         : c == '>' ? juce::String("&gt;")
                                    : juce::String::charToString(c));
            ++i;
        }
        else if (c == '&')
        {
            juce::String entity;
            if (const int n = EntityLengthAt(text, i, &entity))
            {
                // Written in the listed lower-case spelling, as the viewer would not decode an
                // upper-cased entity.
                body << entity;
                i += n;
            }
            else
            {
                body << "&amp;";
                ++i;
            }
        }
        else if (c == '<')
        {
            if (const int n = TagLengthAt(text, i))
            {
                // The tag is copied as one piece, so attribute values are upper-cased along with
                // its name.
                body << text.substring(i, i + n).toUpperCase();
                i += n;
            }
            else
            {
                body << "&lt;";
                ++i;
            }
        }
        else if (c == '\n')
        {
            body << "<br>";
            ++i;
        }
        else
        {
            body << juce::String::charToString(juce::CharacterFunctions::toUpperCase(c));
            ++i;
        }
    }
    return "<div>" + body + "</div>";
}

void PopupInfo::_Setup(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                       const juce::String& button1, const juce::String& button2, const juce::String& button3,
                       int defaultResult)
{
    m_ButtonTexts.clear();
    // The result for a box that is closed without a footer button.
    m_closeResult = defaultResult;

    // A type without a row leaves the icon as it is.
    for (auto& row : kIcons)
        if (row.type == type)
            m_Icon.SetImageID(row.imageId, row.colourId);

    if (type == PopupInfoIcon_Question)
    {
        // The order of the texts is the order of the buttons, and callers rely on it. A question
        // has at least two buttons, with NO at 0 and YES at 1 by default; other types need only
        // one, and an empty second text leaves it out.
        m_ButtonTexts.add(button1.isNotEmpty() ? button1.toUpperCase() : juce::translate("NO"));
        m_ButtonTexts.add(button2.isNotEmpty() ? button2.toUpperCase() : juce::translate("YES"));
        if (button3.isNotEmpty())
            m_ButtonTexts.add(button3.toUpperCase());
    }
    else
    {
        m_ButtonTexts.add(button1.isNotEmpty() ? button1.toUpperCase() : juce::translate("OK"));
        if (button2.isNotEmpty())
            m_ButtonTexts.add(button2.toUpperCase());
    }

    m_TitleLabel.text = UpperCaseExceptAsWritten(title);
    m_TitleLabel.colourID = CPID_PopupInfo_Fg;
    m_TitleLabel.justification = juce::Justification::centred;
    m_TitleLabel._SetArrangement(m_TitleLabel.getWidth());

    m_Body.SetDocument(MakeBodyMarkup(text));
}

void PopupInfo::GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height)
{
    int htmlWidth = 0;
    int htmlHeight = 0;
    m_Body.GetSizeForWidthAndAspectRatio(maxWidth, 0.3f, htmlWidth, htmlHeight);
    // Text 200 wide is raised to 350 and gets 35 on each side, so the box is 420 wide, unless
    // maxWidth is less.
    width = juce::jmin(maxWidth, juce::jmax(htmlWidth, kMinBodyWidth) + 2 * kBodyInset);
    // The 105 must follow the layout in resized, which takes 104 pixels from the body's height (77
    // for the icon's bottom edge and 27 more). Text 100 high asks for 205 and gets a body of 101.
    height = juce::jmin(maxHeight, htmlHeight + 105);
}

void PopupInfo::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    m_Icon.setBounds(kIconInset, kIconInset, kIconSize, kIconSize);
    const int iconRight = m_Icon.getRight();
    m_TitleLabel.setBounds(iconRight, m_Icon.getY(), w - iconRight, m_Icon.getHeight());
    // The font falls back to a plain one when there is no layout manager; its height is replaced
    // just below by half the icon's, 35.
    juce::Font font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontRegular : juce::Font(17.5f);
    font.setHeight((float) (m_Icon.getHeight() / 2));
    m_TitleLabel.setFont(font, w - 2 * iconRight);
    m_Body.setBounds(kBodyInset, m_Icon.getBottom() + 20, w - 2 * kBodyInset, h - m_Icon.getBottom() - 27);
}

//==============================================================================
PopupInfo* PopupInfo::_CreateBox()
{
    // Off the message thread no box is made and nothing is touched; callers then return their
    // default result.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return nullptr;
    // Help and progress display are cleared before the managers are checked, so this happens even
    // if no box can be made.
    HelpProvider::Quieten();
    ProgressOverlay::Hide();
    auto* list = PopupInfoManager::m_pInstance;
    if (PopupManager::m_pInstance == nullptr || list == nullptr)
        return nullptr;
    auto box = std::make_unique<PopupInfo>();
    box->setName("PopupInfo");
    // Taken before the move, which hands the box to the manager's list and empties the unique_ptr.
    auto* raw = box.get();
    list->Add(std::move(box));
    return raw;
}

void PopupInfo::showMessageBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& buttonText)
{
    if (auto* box = _CreateBox())
    {
        box->_Setup(type, title, text, buttonText, {}, {}, 0);
        PopupManager::ShowModalPopup(box);
    }
}

void PopupInfo::showMessageBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& buttonText, juce::ModalComponentManager::Callback* callback, bool)
{
    // The callback belongs to this function and is deleted on each return path without being
    // called.
    std::unique_ptr<juce::ModalComponentManager::Callback> unusedCallback(callback);
    auto* box = _CreateBox();
    if (box == nullptr)
        return;
    box->_Setup(type, title, text, buttonText, {}, {}, 0);

    // The steps of a modal show, without the wait: the view turns modal until the box is closed.
    auto* manager = PopupManager::m_pInstance;
    // The manager needs no null check, since _CreateBox returns no box without one.
    PopupManager::_LogAndQuietHelp(box, true);
    auto& view = manager->GetView();
    view.StackContentIfNotPresent(box);
    ProgressOverlay::Hide();
    view.toFront(true);
    view._BeginAsyncModal(box);
}

int PopupInfo::showOkCancelBox(PopupInfoIconType type, const juce::String& title, const juce::String& text,
                               const juce::String& okText, const juce::String& cancelText, int defaultResult)
{
    // okText is the button at 0 and cancelText the one at 1. With an empty cancelText, types other
    // than question show a single button.
    auto* box = _CreateBox();
    if (box == nullptr)
        return defaultResult;
    box->_Setup(type, title, text, okText, cancelText, {}, defaultResult);
    return PopupManager::ShowModalPopup(box);
}

int PopupInfo::showQuestionBox(const juce::String& title, const juce::String& text, const juce::String& first,
                               const juce::String& second, const juce::String& third, int defaultResult)
{
    auto* box = _CreateBox();
    if (box == nullptr)
        return defaultResult;
    // An empty third text gives a box with two buttons.
    box->_Setup(PopupInfoIcon_Question, title, text, first, second, third, defaultResult);
    return PopupManager::ShowModalPopup(box);
}
