/*
 * Lets the user edit a network (address, prefix, gateway, address range) in one bar and checks
 * that its parts fit together before the device rows take addresses from it. An edit arrives in
 * OnChange, which passes the value to the list, resets the range when the network or prefix
 * changed, and runs ValidateFields. That method reads the editors back, rebuilds the prefix
 * choices, marks faulty fields and sets m_bError, which decides whether the rows are recalculated.
 * The mask is never typed: it follows from the prefix, and the selected prefix is in turn derived
 * from the mask.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices_Devices.h"

#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/lists/StackableListContainer.h"

using Toolbar = PopupAdvancedNetworkSettings_PageDevices_Devices::SecondToolbar;

namespace
{
const char* const kCaptionNetwork = "Network Address ";
const char* const kCaptionPrefix = "Prefix ";
const char* const kCaptionMask = "Network Mask ";
const char* const kCaptionGateway = "Default Gateway ";
const char* const kCaptionStart = "Start Address ";
const char* const kCaptionEnd = "End Address ";

const char* const kNetworkLowBits = "Invalid network address, the two less significant bits must be 0";
const char* const kGatewayBroadcast = "The broadcast address is an invalid selection";
const char* const kNoPrefix = "No prefix is possible for the given network address";
const char* const kSelectPrefix = "You must select a prefix to set a proper network mask";
const char* const kTooFewHosts = "Wrong prefix, not enough usable hosts compared to the number of devices to configure";
const char* const kInvalidMask = "Network address and prefix selection do not provide a valid network mask";
const char* const kGatewayNotMatching = "Default gateway not matching the network address";
const char* const kGatewayIsNetwork = "Default gateway address can't be equal to the network address";
const char* const kStartNotMatching = "IP Range Start not matching the network address";
const char* const kStartIsNetwork = "IP Range Start can't be equal to the network address";
const char* const kEndNotMatching = "IP Range End not matching the network address";
const char* const kEndIsBroadcast = "IP Range End can't be the broadcast address";
const char* const kEndBelowStart = "IP Range End must be higher than IP Range Start";

constexpr int kColourBackground = CPID_WidgetTitle_AltBkg;
constexpr int kColourPrefixCaption = CPID_WidgetContent_Fg;

/** The longest prefix an address allows: 32 less its trailing zero bits (33 for 0). */
int LongestPrefix(juce::uint32 value)
{
    if (value == 0)
        return 33;
    int zeros = 0;
    while ((value & 1u) == 0)
    {
        value >>= 1;
        ++zeros;
    }
    return 32 - zeros;
}

juce::uint32 MaskOfPrefix(int prefix)
{
    // Both ends are handled apart because shifting a 32-bit value by 32 or more is undefined in
    // C++. It also turns the "nothing selected" prefix -1 into mask 0. In between, 24 gives
    // 0xFFFFFF00.
    if (prefix <= 0)
        return 0;
    if (prefix >= 32)
        return 0xFFFFFFFFu;
    return 0xFFFFFFFFu << (32 - prefix);
}
} // namespace

//==============================================================================
Toolbar::SecondToolbar(PopupAdvancedNetworkSettings_PageDevices_Devices& list)
    : ShadowedComponent(true, {}), m_List(list), m_NetworkAddress(this, juce::translate(kCaptionNetwork), 8003),
      m_Prefix(this, nullptr, false, false, juce::translate(kCaptionPrefix), kColourPrefixCaption, 8004),
      m_NetworkMask(this, juce::translate(kCaptionMask), 8005), m_Gateway(this, juce::translate(kCaptionGateway), 8006),
      m_RangeStart(this, juce::translate(kCaptionStart), 8014), m_RangeEnd(this, juce::translate(kCaptionEnd), 8015)
{
    // Holds because paint fills the whole area; a paint that left gaps would show stale pixels.
    setOpaque(true);
    m_Prefix.labelWidthFraction = 0.4f;
    m_Prefix.captionLabel.justification = juce::Justification::centredRight;
    for (auto* field : { &m_NetworkAddress, &m_NetworkMask, &m_Gateway, &m_RangeStart, &m_RangeEnd })
    {
        field->captionLabel.justification = juce::Justification::centredRight;
        addAndMakeVisible(*field);
    }
    // The mask is only displayed; it is changed through the prefix list.
    m_NetworkMask.editor.SetReadOnly(true);
    addAndMakeVisible(m_Prefix);

    m_ErrorLabel.setJustificationType(juce::Justification::centredLeft);
    m_ErrorLabel.setColour(juce::Label::textColourId, findColour(CPID_Error));
    if (auto* layout = KLayoutManager::GetDefault())
        m_ErrorLabel.setFont(layout->m_FontRegular);
    m_ErrorLabel.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(m_ErrorLabel);
    // Comes last, so that the resized call it triggers lays out children that are already
    // configured and added.
    setSize(400, Height);
}

Toolbar::~SecondToolbar() = default;

void Toolbar::_SetHeight(int height)
{
    // The container is asked for a new layout even when the height stays the same. Outside a
    // container, as during construction, only the size changes.
    if (getHeight() != height)
        setSize(getWidth(), height);
    if (auto* container = findParentComponentOfClass<StackableListContainer>())
        container->TrigRecalcLayout();
}

void Toolbar::_Mark(KIPEditorWithLabel& field)
{
    field.editor.errorHighlight = true;
    field.editor.repaint();
}

void Toolbar::ShowRangeTooShort()
{
    // Leaves m_bError alone, so this message does not stop the rows from being updated. The next
    // ValidateFields clears the text, so a caller has to show it after validating, not before.
    m_ErrorLabel.setText(juce::translate(PopupAdvancedNetworkSettings_PageDevices::Texts::RangeTooShort),
                         juce::dontSendNotification);
    _SetHeight(HeightWithError);
}

//==============================================================================
void Toolbar::OnChange(EditionCallbackSource* source)
{
    // Set for edits that move the network itself; the old range would then usually lie outside it.
    // Edits of the gateway or of the range keep the range as typed.
    bool rangeDefaults = false;
    if (source == &m_NetworkAddress)
    {
        m_List.SetNetworkAddress(m_NetworkAddress.editor.GetIP());
        rangeDefaults = true;
    }
    else if (source == &m_Prefix)
    {
        const auto& selected = m_Prefix.combo.selectedItem;
        m_CurrentPrefix = selected != nullptr ? selected->id : -1;
        m_List.SetSubnetMask(KIP::FromIP32(MaskOfPrefix(m_CurrentPrefix), KIP::Kind_Plain));
        rangeDefaults = true;
    }
    else if (source == &m_Gateway)
        m_List.SetGatewayIP(m_Gateway.editor.GetIP());
    else if (source == &m_RangeStart)
        m_List.SetIPRangeStart(m_RangeStart.editor.GetIP());
    else if (source == &m_RangeEnd)
        m_List.SetIPRangeEnd(m_RangeEnd.editor.GetIP());
    else
        return;

    if (rangeDefaults)
    {
        // Read from the editors, so the mask editor must already hold the new mask when a prefix
        // was picked.
        const juce::uint32 n = m_NetworkAddress.editor.GetIP().GetIP32();
        const juce::uint32 m = m_NetworkMask.editor.GetIP().GetIP32();
        m_List.SetIPRangeStart(KIP::FromIP32(n + 1, KIP::Kind_NullAllowed));
        m_List.SetIPRangeEnd(KIP::FromIP32(m == 0 ? n + 1 : n + ((m - 2) & ~m), KIP::Kind_NullAllowed));
    }

    ValidateFields();
    // A toolbar in error leaves the rows as they are until the network is valid again.
    if (m_bError)
        return;
    // Addresses are worked out before the rows are refreshed, so the rows show the new values.
    m_List.CalcTempDeviceIPAddress(true, true);
    m_List.UpdateContent();
}

// Starts from a clean state on each run, so marks from an earlier run never linger. With fixed
// addresses off no check is made and the bar returns to its normal height.
void Toolbar::ValidateFields()
{
    m_bError = false;
    m_ErrorLabel.setText({}, juce::dontSendNotification);
    for (auto* field : { &m_NetworkAddress, &m_NetworkMask, &m_Gateway, &m_RangeStart, &m_RangeEnd })
    {
        field->editor.errorHighlight = false;
        field->editor.repaint();
    }
    m_bPrefixMarked = false;

    if (m_List.IsManualIPModeActive())
    {
        // Replaces any earlier text, so the last call decides what the label shows.
        auto fail = [this](const char* text) {
            m_bError = true;
            m_ErrorLabel.setText(juce::translate(text), juce::dontSendNotification);
        };

        // Stops at the first malformed address. Its message remains only if the network checks
        // further down pass; otherwise theirs replaces it, while m_bError stays set either way.
        for (auto* field : { &m_NetworkAddress, &m_Gateway, &m_RangeStart, &m_RangeEnd })
            if (const int flags = field->editor.GetIP().CheckErrors())
            {
                _Mark(*field);
                m_bError = true;
                m_ErrorLabel.setText(KIP::GetErrorString(flags), juce::dontSendNotification);
                break;
            }

        const juce::uint32 n = m_NetworkAddress.editor.GetIP().GetIP32();
        const juce::uint32 m = m_NetworkMask.editor.GetIP().GetIP32();
        const int longest = LongestPrefix(n);
        // Taken from the mask rather than from the last selection, so the dropdown also follows a
        // mask that was set from elsewhere.
        m_CurrentPrefix = LongestPrefix(m);
        m_PrefixItems = new KDropdownListItemCollection();
        if (longest >= 1 && longest <= 30)
            for (int p = longest; p <= 30; ++p)
            {
                KDropdownListItem::Ptr item(new KDropdownListItem(p, nullptr));
                // Network and broadcast address are not usable: /24 leaves 254 hosts, /30 leaves
                // 2. The 64-bit shift is needed for /1, where 1 << 31 would not fit a signed int.
                const auto hosts = (juce::int64(1) << (32 - p)) - 2;
                item->displayText = "/" + juce::String(p) + " (usable hosts: " + juce::String(hosts) + ")";
                m_PrefixItems->add(item);
            }
        // The new items must be in place before SetID can select one of them by its prefix.
        m_Prefix.Update(m_PrefixItems);
        m_Prefix.SetID(m_CurrentPrefix);

        const juce::uint32 g = m_Gateway.editor.GetIP().GetIP32();
        const juce::uint32 s = m_RangeStart.editor.GetIP().GetIP32();
        const juce::uint32 e = m_RangeEnd.editor.GetIP().GetIP32();
        const auto& selected = m_Prefix.combo.selectedItem;

        // These first tests exclude each other, and the later comparisons run only once an address
        // and a prefix are usable. The longest prefix offered is /30, so the two lowest address
        // bits must be 0.
        if ((n & 3u) != 0)
        {
            _Mark(m_NetworkAddress);
            fail(kNetworkLowBits);
        }
        else if ((g | m) == 0xFFFFFFFFu)
        {
            _Mark(m_Gateway);
            fail(kGatewayBroadcast);
        }
        else if (m_PrefixItems->isEmpty())
        {
            m_bPrefixMarked = true;
            fail(kNoPrefix);
        }
        else if (selected == nullptr || selected->id < 0)
        {
            m_bPrefixMarked = true;
            fail(kSelectPrefix);
        }
        else
        {
            const juce::uint32 inverse = ~m;
            const bool contiguous = (inverse & (inverse + 1u)) == 0;
            const juce::uint32 broadcast = n | inverse;
            // One address is needed per row. The inverse less 1 is the usable host count, so a /30
            // (3 - 1 = 2) is rejected for three rows.
            const int rows = m_List.GetNumRows();
            // One failure condition: holds is true when the rule is broken. The field may be null
            // when only the prefix is to blame, and prefix asks for the frame around the dropdown.
            // A gateway of 0 skips the gateway entries and so counts as "none".
            struct Check
            {
                bool holds;
                KIPEditorWithLabel* field;
                bool prefix;
                const char* text;
            };
            // A mask with a hole makes every other test meaningless: it gives its own message only.
            const Check checks[] = {
                { contiguous && (juce::int32)(inverse - 1u) < rows, nullptr, true, kTooFewHosts },
                { ! contiguous || (n & m) != n, &m_NetworkAddress, true, kInvalidMask },
                { contiguous && g != 0 && (g & m) != n, &m_Gateway, false, kGatewayNotMatching },
                { contiguous && g != 0 && g == n, &m_Gateway, false, kGatewayIsNetwork },
                { contiguous && (s & m) != n, &m_RangeStart, false, kStartNotMatching },
                { contiguous && s == n, &m_RangeStart, false, kStartIsNetwork },
                { contiguous && (e & m) != n, &m_RangeEnd, false, kEndNotMatching },
                { contiguous && (e & m) == n && e == broadcast, &m_RangeEnd, false, kEndIsBroadcast },
                { contiguous && e <= s, &m_RangeEnd, false, kEndBelowStart },
            };
            const char* first = nullptr;
            // Every broken rule marks its field, but only the first one in table order supplies
            // the message, so the order of the entries is their priority.
            for (const auto& check : checks)
            {
                if (! check.holds)
                    continue;
                if (check.field != nullptr)
                    _Mark(*check.field);
                m_bPrefixMarked = m_bPrefixMarked || check.prefix;
                if (first == nullptr)
                    first = check.text;
            }
            if (first != nullptr)
                fail(first);
        }
    }

    repaint();
    _SetHeight(m_bError ? HeightWithError : Height);
    // Runs after m_bError has its final value, and also when fixed addresses are off.
    m_List.m_Page.RestartEvaluation();
}

//==============================================================================
int Toolbar::GetAddressColumnX() const
{
    // Adds the field's offset in the bar to the editor's offset in the field, so the result is
    // valid only after a layout and changes with the width.
    return m_NetworkMask.getX() + m_NetworkMask.editor.getX();
}

void Toolbar::resized()
{
    const int W = getWidth();
    // Four columns share the width; the fields take 94 percent of a quarter and the prefix list
    // gets the rest. At W = 400, d is 89 and prefixWidth is 400 - 267 - 50 = 83, where 50 is five
    // gaps of 10.
    const int d = (int) (((W - 20) / 4) * 0.94);
    m_NetworkAddress.setBounds(10, 5, d, 25);
    const int prefixWidth = W - 3 * d - 50;
    // The caption may take 0.4 of the list, but no more than its own text: at these widths the longer items
    // ("/24 (usable hosts: 254)") would be cut otherwise.
    const int captionWidth = m_Prefix.captionLabel.GetChosenFont().getStringWidth(m_Prefix.captionLabel.text) + 8;
    m_Prefix.labelWidthFraction = prefixWidth > 0 ? juce::jmin(0.4f, (float) captionWidth / (float) prefixWidth) : 0.4f;
    m_Prefix.setBounds(d + 20, 5, prefixWidth, 25);
    m_NetworkMask.setBounds(W - 2 * d - 20, 5, d, 25);
    m_Gateway.setBounds(W - d - 10, 5, d, 25);
    m_RangeStart.setBounds(m_NetworkAddress.getX(), 40, d, 25);
    m_RangeEnd.setBounds(m_Prefix.getX(), m_RangeStart.getY(), d, 25);
    // Starts below the normal height of 70, so the text is visible only once the bar has grown to
    // HeightWithError.
    m_ErrorLabel.setBounds(20, 75, W, 35);
    m_NetworkMask.editor.SetReadOnly(true);
}

void Toolbar::paint(juce::Graphics& g)
{
    g.fillAll(findColour(kColourBackground));
}

void Toolbar::paintOverChildren(juce::Graphics& g)
{
    ShadowedComponent::paintOverChildren(g);
    // The dropdown's error frame is drawn here, over the children and one pixel outside its
    // bounds, from the flag that ValidateFields sets. A disabled bar shows no frame.
    if (m_bPrefixMarked && isEnabled())
    {
        g.setColour(findColour(CPID_Error));
        g.drawRect(m_Prefix.getBounds().expanded(1), 1);
    }
}
