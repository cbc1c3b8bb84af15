/*
 * Builds the news text from the content cache, tells whether it differs from the text last
 * recorded for the current working mode, and offers a newer installer of the tool.
 * DetermineIfNewVersionAvailable fills the viewer and records the text's hash in the user
 * settings. The footer methods share _FindUpdate, which searches the cache anew on each call, so
 * the second button and its action follow the same rule.
 */
#include "tool/news/PopupNews.h"

#include "foundation/TarvikSettings.h"
#include "foundation/WorkingModeMonitor.h"
#include "platform/Processes.h"
#include "widgets/popups/PopupManager.h"

const char* const PopupNews::NoNewsText = "No news have been downloaded yet.";

namespace
{
constexpr int kMargin = 7;
constexpr int kFontSize = 18;
constexpr float kTextDimming = 0.71428573f;
} // namespace

PopupNews::PopupNews(KorvaneCache* cache)
    : m_OpenInstaller([](const juce::File& file) { platform::OpenWithDesktop(file.getFullPathName().toStdString()); }),
      m_pCache(cache)
{
    auto& lf = getLookAndFeel();
    // The scaling dims red, green and blue but keeps alpha: white (1.0) becomes about 0.714 per
    // channel, roughly 182 of 255.
    const auto base = lf.isColourSpecified(TextColourID) ? lf.findColour(TextColourID) : juce::Colours::white;
    const auto colour =
        juce::Colour::fromFloatRGBA(base.getFloatRed() * kTextDimming, base.getFloatGreen() * kTextDimming,
                                    base.getFloatBlue() * kTextDimming, base.getFloatAlpha());
    m_Viewer.style = HTMLEditor_Style(kFontSize, colour);
    addAndMakeVisible(m_Viewer);
}

PopupNews::~PopupNews() = default;

void PopupNews::resized()
{
    m_Viewer.setBounds(kMargin, kMargin, juce::jmax(0, getWidth() - 2 * kMargin),
                       juce::jmax(0, getHeight() - 2 * kMargin));
}

juce::uint32 PopupNews::HashText(const juce::String& text)
{
    // Each character is added to 31 times the hash so far, wrapping at 32 bits: "AB" gives 65 * 31
    // + 66 = 2081, an empty text 0. The results are kept in the user settings, so a changed
    // formula would make news already seen count as new.
    juce::uint32 hash = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        hash = hash * 31u + (juce::uint32) *p;
    return hash;
}

bool PopupNews::DetermineIfNewVersionAvailable()
{
    resized();
    auto* news = m_pCache != nullptr ? dynamic_cast<KC_NewsItem*>(m_pCache->FindItem(NewsItemID)) : nullptr;
    // Without any news (none downloaded yet, or a news file without its block) the popup says so in one line
    // and does not open by itself: there is nothing new to show.
    if (news == nullptr || (news->GetLatestNews().trim().isEmpty() && news->GetOlderNews().trim().isEmpty()))
    {
        m_Text = "<p>" + juce::translate(NoNewsText) + "</p>";
        m_Viewer.SetDocument(m_Text);
        _RefreshPopupLayer();
        return false;
    }
    m_Text = news->GetLatestNews() + "<hr>" + news->GetOlderNews();
    m_Viewer.SetDocument(m_Text);

    // Settings hold a signed int, so the hash is cast once and both comparisons below use the same
    // signed value; large hashes simply turn negative.
    const auto hash = (int) HashText(m_Text);
    const int mode =
        WorkingModeMonitor::m_pInstance != nullptr ? (int) WorkingModeMonitor::m_pInstance->GetWorkingMode() : 0;
    // One key per working mode: the same news count as new once in each mode. Without a monitor,
    // mode 0 is used.
    const juce::String key = juce::String(TarvikSettings::Keys::NewsHashCodePrefix) + juce::String(mode);
    auto* settings = TarvikSettings::m_pInstance != nullptr ? TarvikSettings::m_pInstance->getUserSettings() : nullptr;
    const int stored = settings != nullptr ? settings->getIntValue(key, 0) : 0;
    if (hash != stored && settings != nullptr)
    {
        // Recorded as soon as the text is built, so a second call with the same text and mode
        // returns false.
        settings->setValue(key, hash);
        settings->saveIfNeeded();
    }

    _RefreshPopupLayer();
    return hash != stored;
}

void PopupNews::_RefreshPopupLayer()
{
    // The offer may have changed the footer.
    if (auto* popups = PopupManager::m_pInstance)
    {
        popups->GetView().UpdateFooterButtonLayout();
        popups->GetView().resized();
        popups->GetView().repaint();
    }
}

// Returns the first item with ToolItemID whose current entry is newer; an equal version is no
// update. The out parameters are written only on a match, and the item handed out still belongs to
// the cache.
const KC_Entry* PopupNews::_FindUpdate(int* entryIndex, const KC_SoftwareItem** found) const
{
    if (m_pCache == nullptr)
        return nullptr;
    const KVersion running { juce::String(RunningVersion) };
    for (int index : m_pCache->GetSoftwareIndices())
    {
        auto* item = dynamic_cast<const KC_SoftwareItem*>(m_pCache->GetItems()[(size_t) index].get());
        if (item == nullptr || item->GetID() != ToolItemID)
            continue;
        if (auto* entry = item->GetCurrent(); entry != nullptr && entry->version.value > running.value)
        {
            if (entryIndex != nullptr)
                *entryIndex = item->GetCurrentEntry();
            if (found != nullptr)
                *found = item;
            return entry;
        }
    }
    return nullptr;
}

int PopupNews::GetFooterButtonCount()
{
    return _FindUpdate() != nullptr ? 2 : 1;
}

juce::String PopupNews::GetFooterButtonText(int index)
{
    switch (index)
    {
        case 0: return juce::translate("CLOSE");
        case 1: return juce::translate("UPDATE");
        default: return "???";
    }
}

int PopupNews::OnFooterButton(int index)
{
    // The order of the tests below matters: item stays null and entryIndex -1 until _FindUpdate
    // succeeds. The index is returned whether or not an installer was opened.
    int entryIndex = -1;
    const KC_SoftwareItem* item = nullptr;
    // A downloaded installer is started only when it is the very file the hub checked.
    if (index == 1 && _FindUpdate(&entryIndex, &item) != nullptr && item->IsEntryIntact(entryIndex)
        && m_OpenInstaller != nullptr)
        m_OpenInstaller(item->GetEntries()[(size_t) entryIndex].file);
    return index;
}
