/*
 * Moves values both ways between a program source and its editor cells. Set and
 * OnSystemConfigDataChange lead to _UpdateContent, which loads the cells and lays out those that
 * the source type needs. In the other direction a cell's OnChange calls the matching handler of
 * the panel, which writes to the item at once, even if the value is not valid. CanBeDeactivated
 * later judges what is stored, plus the channel text, since that may have been refused. The source
 * type decides at every stage which values count.
 */
#include "tool/pages/system/PageSystemConfig_PanelEditor_ProgramInput.h"

#include "foundation/KV_String.h"

#include <limits>

namespace
{
constexpr int kInputTypeHelpId = 4300;
constexpr int kChannelHelpId = 4301;
// Shared by the stream name and SDP cells, of which at most one is laid out at a time.
constexpr int kStreamHelpId = 4303;
constexpr int kInputTypeRowHeight = 25;

// Gives an empty text when the value is absent or is not a KV_String, so callers need no null
// check.
juce::String StoredText(const KProgramSource& item, int valueId)
{
    if (auto* value = dynamic_cast<KV_String*>(item.GetValue(valueId)))
        return value->m_sText;
    return {};
}

// A missing value counts as invalid.
bool IsValueValid(const KProgramSource& item, int valueId)
{
    auto* value = item.GetValue(valueId);
    return value != nullptr && value->IsValid();
}
} // namespace

PageSystemConfig_PanelEditor_ProgramInput::PageSystemConfig_PanelEditor_ProgramInput()
{
    m_Grid.ClearLayout(2);
    addAndMakeVisible(m_Grid);
}

PageSystemConfig_PanelEditor_ProgramInput::~PageSystemConfig_PanelEditor_ProgramInput()
{
    // The cells are members lent to the grid by address, so they are taken out while they still
    // exist.
    m_Grid.ClearLayout(2);
}

// Outer spaces and one leading minus are accepted: " 12 " gives 12 and "-3" gives -3. An empty
// text, "-", "+3", "- 3" and "1.5" give nothing.
std::optional<int> PageSystemConfig_PanelEditor_ProgramInput::ParseChannel(const juce::String& text)
{
    const auto t = text.trim();
    const bool negative = t.startsWithChar('-');
    const auto digits = negative ? t.substring(1) : t;
    // More than ten digits is past the int range whatever they are.
    if (digits.isEmpty() || digits.length() > 10 || ! digits.containsOnly("0123456789"))
        return std::nullopt;
    // Ten digits fit in 64 bits, so the range can be tested before narrowing: "2147483648" is
    // refused while "-2147483648" passes.
    const auto n = (negative ? -1 : 1) * digits.getLargeIntValue();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return (int) n;
}

void PageSystemConfig_PanelEditor_ProgramInput::Set(KDataListBaseItem::Ptr item)
{
    // A null item or one of another class leaves m_Item null; the handlers then ignore edits.
    m_Item = dynamic_cast<KProgramSource*>(item.get());
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_ProgramInput::OnSystemConfigDataChange(SystemFile::Ptr system)
{
    m_SystemFile = std::move(system);
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_ProgramInput::_UpdateContent()
{
    m_Grid.ClearLayout(2);
    int type = 0;
    if (m_Item != nullptr)
    {
        type = m_Item->GetProgramSourceType();
        auto& group = m_InputType.radioButtons;
        const bool ownOffered =
            m_SystemFile != nullptr && m_SystemFile->GetSpeakerStationOption(SystemFile::UseAnalogInputs);
        // Rebuilt only when the offer changes: a refresh runs from within an option's click.
        const int wanted = ownOffered ? 4 : 3;
        // The count alone tells the two lists apart because Korvane is the one optional entry. A
        // second conditional option would need a different test.
        if (group.GetOptions().size() != wanted)
        {
            group.ClearOptions();
            if (ownOffered)
                group.AddOption(KProgramSource::TypeKorvane, juce::translate("Korvane"));
            group.AddOption(KProgramSource::TypeAES67, juce::translate("AES67"));
            group.AddOption(KProgramSource::TypeRavenna, juce::translate("Ravenna"));
            group.AddOption(KProgramSource::TypeSAP, juce::translate("SAP"));
        }
        group.SetSelectedOption(type);

        m_Channel.SetValue(m_Item->GetValue(KProgramSource::ValueChannel));

        // Set before the text is loaded, so that a change call raised by loading would already
        // find the type the text belongs to.
        m_StreamName.loadedType = type;
        if (type == KProgramSource::TypeSAP)
            m_StreamName.SetValue(StoredText(*m_Item, KProgramSource::ValueSAPStream));
        else if (type == KProgramSource::TypeRavenna)
            m_StreamName.SetValue(StoredText(*m_Item, KProgramSource::ValueRavennaStream));
        else
            m_StreamName.SetValue({});

        // Loaded for every type, though the cell is laid out for AES67 alone.
        m_SDP.SetValue(StoredText(*m_Item, KProgramSource::ValueSDP));
    }

    // The type row stays in place even without an item. For Korvane it stands alone, as that type
    // has no channel, stream name or SDP to edit here.
    m_Grid.AddCellToColumn(0, &m_InputType, 1);
    if (m_Item != nullptr)
    {
        if (type == KProgramSource::TypeSAP || type == KProgramSource::TypeRavenna)
        {
            m_Grid.AddCellToColumn(1, &m_Channel, 1);
            m_Grid.AddCellToColumn(1, &m_StreamName, 1);
        }
        else if (type == KProgramSource::TypeAES67)
        {
            m_Grid.AddCellToColumn(1, &m_Channel, 1);
            m_Grid.AddCellToColumn(1, &m_SDP, 1);
        }
    }
    m_Grid.resized();
}

int PageSystemConfig_PanelEditor_ProgramInput::GetExpectedHeight(int width)
{
    return m_Grid.GetExpectedHeight(width);
}

bool PageSystemConfig_PanelEditor_ProgramInput::CanBeDeactivated(juce::String& reason)
{
    if (m_Item == nullptr)
        return true;

    // Collects all the problems instead of stopping at the first, and looks just at values the
    // current type uses: a bad SDP does not hold the user once the type is SAP. For AES67 with
    // "abc" as channel and an invalid SDP, the reason becomes "- invalid Channel" and "- invalid
    // SDP" on two lines, and the result is false.
    juce::StringArray lines;
    const int type = m_Item->GetProgramSourceType();
    if (type == KProgramSource::TypeAES67 || type == KProgramSource::TypeSAP || type == KProgramSource::TypeRavenna)
    {
        // A channel text that is no whole number was not stored: it is as wrong as an out-of-range one.
        const bool textStored = ParseChannel(m_Channel.intEditor.editor.getText()).has_value();
        if (! textStored || ! IsValueValid(*m_Item, KProgramSource::ValueChannel))
            lines.add(juce::translate("- invalid Channel"));
    }
    if (type == KProgramSource::TypeAES67 && ! IsValueValid(*m_Item, KProgramSource::ValueSDP))
        lines.add(juce::translate("- invalid SDP"));
    if (type == KProgramSource::TypeSAP && ! IsValueValid(*m_Item, KProgramSource::ValueSAPStream))
        lines.add(juce::translate("- invalid SAP stream name"));
    if (type == KProgramSource::TypeRavenna && ! IsValueValid(*m_Item, KProgramSource::ValueRavennaStream))
        lines.add(juce::translate("- invalid Ravenna stream name"));

    // Overwrites the caller's text on success too, leaving it empty.
    reason = lines.joinIntoString("\n");
    return reason.isEmpty();
}

void PageSystemConfig_PanelEditor_ProgramInput::resized()
{
    m_Grid.setBounds(getLocalBounds());
}

void PageSystemConfig_PanelEditor_ProgramInput::_OnInputType()
{
    if (m_Item == nullptr)
        return;
    // This reference keeps the item alive through the call, even if a notification raised by it
    // makes the panel show another item and replaces m_Item.
    const KProgramSource::Ptr item = m_Item;
    item->SetProgramSourceType(m_SystemFile.get(), m_InputType.radioButtons.GetSelectedOption());
    // A kept type (the user cancelled) must show again; a change arrives with the document's notification too.
    _UpdateContent();
}

void PageSystemConfig_PanelEditor_ProgramInput::_OnChannel()
{
    if (m_Item == nullptr)
        return;
    const auto channel = ParseChannel(m_Channel.intEditor.editor.getText());
    // Text that is no whole number is not stored: reading it as 0 would make a valid channel of "abc".
    if (! channel.has_value())
    {
        // The item keeps its earlier number while the field keeps the typed text; CanBeDeactivated
        // parses the field again and reports the difference.
        m_Channel.intEditor.repaint();
        return;
    }
    const KProgramSource::Ptr item = m_Item;
    // Any int is passed on here, negative ones included; whether it is an acceptable channel is
    // asked when the user leaves.
    item->SetChannel(*channel);
}

void PageSystemConfig_PanelEditor_ProgramInput::_OnStreamName()
{
    if (m_Item == nullptr)
        return;
    const int type = m_Item->GetProgramSourceType();
    // A text loaded or typed under another type never lands in this type's value.
    if (m_StreamName.loadedType != type)
        return;
    // SAP and Ravenna names are separate values, so switching between the two does not overwrite
    // the other's name. Under any other type the text is dropped.
    if (type == KProgramSource::TypeSAP)
        m_Item->Set(KProgramSource::ValueSAPStream, m_StreamName.editor.getText());
    else if (type == KProgramSource::TypeRavenna)
        m_Item->Set(KProgramSource::ValueRavennaStream, m_StreamName.editor.getText());
}

void PageSystemConfig_PanelEditor_ProgramInput::_OnSDP()
{
    // There is a single SDP value, so no type check is needed as for stream names. Incomplete text
    // is stored as well.
    if (m_Item != nullptr)
        m_Item->Set(KProgramSource::ValueSDP, m_SDP.editor.getText());
}

//==============================================================================
PageSystemConfig_PanelEditor_ProgramInput::GInputType::GInputType(PageSystemConfig_PanelEditor_ProgramInput& owner)
    : radioButtons(this, nullptr, juce::translate("Input Type"), kInputTypeHelpId), m_Owner(owner)
{
    addAndMakeVisible(radioButtons);
}

void PageSystemConfig_PanelEditor_ProgramInput::GInputType::resized()
{
    // Leaves 20 at each side and centres the row: at a height of 39, y is (39 - 25) / 2 = 7.
    radioButtons.setBounds(20, (getHeight() - kInputTypeRowHeight) / 2, getWidth() - 40, kInputTypeRowHeight);
}

void PageSystemConfig_PanelEditor_ProgramInput::GInputType::OnChange(EditionCallbackSource* source)
{
    if (source == &radioButtons)
        m_Owner._OnInputType();
}

PageSystemConfig_PanelEditor_ProgramInput::GChannel::GChannel(PageSystemConfig_PanelEditor_ProgramInput& owner)
    : KIntEditorGridCell(this, juce::translate("Channel"), kChannelHelpId), m_Owner(owner)
{
}

// The cell registers itself as the callback for its own editor, so the source needs no test.
void PageSystemConfig_PanelEditor_ProgramInput::GChannel::OnChange(EditionCallbackSource*)
{
    m_Owner._OnChannel();
}

PageSystemConfig_PanelEditor_ProgramInput::GStreamName::GStreamName(PageSystemConfig_PanelEditor_ProgramInput& owner)
    : KStringEditorGridCell(this, juce::translate("Stream Name"), kStreamHelpId), m_Owner(owner)
{
}

// The handler compares loadedType with the item's type before storing, so a late change from this
// cell can be passed on as it is.
void PageSystemConfig_PanelEditor_ProgramInput::GStreamName::OnChange(EditionCallbackSource*)
{
    m_Owner._OnStreamName();
}

PageSystemConfig_PanelEditor_ProgramInput::GSDP::GSDP(PageSystemConfig_PanelEditor_ProgramInput& owner)
    : KSDPEditorGridCell(this, juce::translate("SDP"), kStreamHelpId), m_Owner(owner)
{
}

void PageSystemConfig_PanelEditor_ProgramInput::GSDP::OnChange(EditionCallbackSource*)
{
    m_Owner._OnSDP();
}
