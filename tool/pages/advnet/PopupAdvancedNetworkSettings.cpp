/*
 * Runs the advanced network settings popup: it builds its pages, resets them from the open
 * document, decides when APPLY is available and carries an apply through to the devices. Edits
 * stay in the pages until _Apply, which checks, confirms, writes, saves and then starts the
 * synchronisation, in that order. Page edits and document changes lead to a short one-shot timer,
 * whose callback works out the button state and the footer note in one place. A generation counter
 * ties the confirmation question to the page contents it was asked about, because the document can
 * change while the question is open.
 */
#include "tool/pages/advnet/PopupAdvancedNetworkSettings.h"

#include "foundation/NSLogger.h"
#include "network/NetworkModel.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_DeviceAddresses.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageAssets.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PageDevices.h"
#include "tool/pages/advnet/PopupAdvancedNetworkSettings_PagePTP.h"
#include "widgets/buttons/SVGButton.h"
#include "widgets/look/KLayoutManager.h"
#include "widgets/popups/PopupInfo.h"
#include "widgets/popups/PopupManager.h"

// The texts are stored untranslated and pass through juce::translate where they are used, so the
// language active at that moment counts.
const char* const PopupAdvancedNetworkSettings::Texts::Title = "ADVANCED NETWORK SETTINGS - ";
const char* const PopupAdvancedNetworkSettings::Texts::Cancel = "CANCEL";
const char* const PopupAdvancedNetworkSettings::Texts::Apply = "APPLY";
const char* const PopupAdvancedNetworkSettings::Texts::PageDevices = "DEVICE IP";
const char* const PopupAdvancedNetworkSettings::Texts::PageAssets = "MULTICAST IP FOR ASSETS";
const char* const PopupAdvancedNetworkSettings::Texts::PagePTP = "PTP";
const char* const PopupAdvancedNetworkSettings::Texts::ConfirmTitle = "Network Settings Changed";
// Closes the confirmation question: _Apply puts it after the texts the pages contributed, so it
// begins with its own line breaks.
const char* const PopupAdvancedNetworkSettings::Texts::ConfirmTail =
    "<br><br>Please confirm you understand the consequences of your configuration changes to by clicking "
    "[Apply].<br>Unreachable or misconfigured devices can allways be reached again by performing a factory "
    "default reset on the device.";
const char* const PopupAdvancedNetworkSettings::Texts::ConfirmCancel = "Cancel";
const char* const PopupAdvancedNetworkSettings::Texts::ConfirmApply = "Apply";
const char* const PopupAdvancedNetworkSettings::Texts::Caution =
    "CAUTION!\nNo network interface is currently matching the network address";
const char* const PopupAdvancedNetworkSettings::Texts::EditsDiscarded =
    "The configuration changed: the pages show it again and your edits were discarded.";
const char* const PopupAdvancedNetworkSettings::Texts::NotAppliedTitle = "Network Settings Not Applied";
const char* const PopupAdvancedNetworkSettings::Texts::NotAppliedText =
    "The configuration changed while you were confirming, and the pages were reset from it. Nothing was "
    "applied.";
const char* const PopupAdvancedNetworkSettings::Texts::NotSavedTitle = "Network Settings Not Saved";
const char* const PopupAdvancedNetworkSettings::Texts::NotSavedText =
    "The settings are in the configuration, but it could not be saved, so nothing was sent to the devices. "
    "Press APPLY again once the problem is solved.";
const char* const PopupAdvancedNetworkSettings::Texts::NotSentTitle = "Network Settings Saved";
const char* const PopupAdvancedNetworkSettings::Texts::NotSentText =
    "The configuration was saved but not sent to the devices:";
const char* const PopupAdvancedNetworkSettings::Texts::NoRunner = "the device tasks are not ready.";
const char* const PopupAdvancedNetworkSettings::Texts::ScenarioRunning = "another device task is running.";
const char* const PopupAdvancedNetworkSettings::Texts::NoActiveNetwork = "no network with devices is active.";
const char* const PopupAdvancedNetworkSettings::Texts::NoDevice = "no device of this system is online.";
const char* const PopupAdvancedNetworkSettings::Texts::PrecheckFailed =
    "the configuration could not be prepared for the devices.";

namespace
{
const char* const kLogSource = "AdvancedNetworkSettings";

struct PageButton
{
    // One above the page index, because _ShowPage selects index + 1 in the bar: page 0 has button
    // 1, page 2 has button 3.
    int id;
    const char* caption;
    int helpId;
};
// The order must follow PageIndex, since the bar's selected index is used directly as an index
// into m_Pages.
const PageButton kPageButtons[] = {
    { 1, PopupAdvancedNetworkSettings::Texts::PageDevices, 8009 },
    { 2, PopupAdvancedNetworkSettings::Texts::PageAssets, 8010 },
    { 3, PopupAdvancedNetworkSettings::Texts::PagePTP, 8011 },
};

// Index 0 and any index without a case of its own give the device page, so a new PageIndex value
// needs a case here as well as a row in kPageButtons.
std::unique_ptr<PopupAdvancedNetworkSettings_BasePage> MakeDefaultPage(PopupAdvancedNetworkSettings& popup, int index)
{
    switch (index)
    {
        case PopupAdvancedNetworkSettings::Page_PTP:
            return std::make_unique<PopupAdvancedNetworkSettings_PagePTP>(popup);
        case PopupAdvancedNetworkSettings::Page_Assets:
            return std::make_unique<PopupAdvancedNetworkSettings_PageAssets>(popup);
        default: return std::make_unique<PopupAdvancedNetworkSettings_PageDevices>(popup);
    }
}

juce::uint32 ToIP32(const CNM::IPAddress& address)
{
    return ((juce::uint32) address.m_Bytes[0] << 24) | ((juce::uint32) address.m_Bytes[1] << 16)
           | ((juce::uint32) address.m_Bytes[2] << 8) | (juce::uint32) address.m_Bytes[3];
}

/** A box that does not wait: the popup may be closing while it shows. */
void Tell(PopupInfoIconType icon, const juce::String& title, const juce::String& text)
{
    PopupInfo::showMessageBox(icon, title, text, {}, nullptr, false);
}
} // namespace

//==============================================================================
PopupAdvancedNetworkSettings::PopupAdvancedNetworkSettings() : m_PageFactory(&MakeDefaultPage)
{
    setName("PopupAdvancedNetworkSettings");
    for (const auto& button : kPageButtons)
        m_ButtonBar.Add(button.id, new SVGButton(KLayoutManager::MT_None, 0, juce::translate(button.caption), 4, 2, 5,
                                                 3, button.helpId));
    m_ButtonBar.addChangeListener(this);
    addAndMakeVisible(m_ButtonBar);
}

// The timer and the listener go first so that neither can call back during teardown. The pages
// were built with a reference to this popup, so they are deleted while its members still exist.
PopupAdvancedNetworkSettings::~PopupAdvancedNetworkSettings()
{
    stopTimer();
    m_ButtonBar.removeChangeListener(this);
    _DeletePages();
    m_pSystemFile = nullptr;
}

//==============================================================================
void PopupAdvancedNetworkSettings::_BuildPages()
{
    // The mode for joining devices has the device page alone, which is index 0.
    const int count = _IsFullMode() ? (int) Page_Count : 1;
    // A factory that returns null adds nothing, so m_Pages may hold fewer pages than were asked
    // for; index checks therefore use its size. Pages are added hidden and become visible through
    // _ShowPage.
    for (int index = 0; index < count; ++index)
        if (auto page = m_PageFactory(*this, index))
            addChildComponent(m_Pages.add(page.release()));
    m_bPagesFresh = true;
    _EnablePages();
    // APPLY stays off until the evaluation has looked at the new pages.
    SetFooterButtonEnabled(1, false);
    resized();
}

// Moving the generation on tells an _Apply that is waiting for its answer that the pages it asked
// about are gone. The pending evaluation is stopped too, as it would have no pages to judge.
void PopupAdvancedNetworkSettings::_DeletePages()
{
    stopTimer();
    m_Pages.clear();
    ++m_PageGeneration;
    m_bPagesFresh = false;
}

// Builds pages only when there are none, so it serves both the first showing and the return from a
// box stacked above. The evaluation is started at the end, once the pages hold their values.
void PopupAdvancedNetworkSettings::OnShow()
{
    if (m_Pages.isEmpty())
        _BuildPages();
    m_ButtonBar.setVisible(_IsFullMode());

    // Pages are reset when they are new; showing again (a box stacked above closed) keeps the user's edits.
    if (! m_bConfirming && m_pSystemFile != nullptr && m_bPagesFresh)
    {
        // Clears m_bPagesFresh when there are pages, which is why a later showing skips this block
        // and leaves the edits alone.
        OnSystemDataChange(m_pSystemFile);
        for (auto* page : m_Pages)
        {
            for (auto* list : page->m_ListContainer.GetLists())
                if (list != nullptr)
                    list->UpdateContent();
            page->m_ListContainer.TrigRecalcLayout();
            page->repaint();
        }
    }

    // Showing again goes back to the first page unless the current one holds an invalid value.
    // With page 2 holding one, the bar is set to button 3 and that page stays in view.
    const int current = m_CurrentPageIndex;
    if (current == 0 || ! juce::isPositiveAndBelow(current, m_Pages.size())
        || m_Pages[current]->CanSwitchToAnotherContext())
        _ShowPage(0);
    else
        m_ButtonBar.SetSelectedID(current + 1);

    m_bConfirming = false;
    resized();
    _StartEvaluationTimer();
}

// Deleting the pages throws away edits that were not applied; the next OnShow builds new ones from
// the document. The pending save and the notes belong to this showing and must not reach the next.
void PopupAdvancedNetworkSettings::OnClose()
{
    _DeletePages();
    m_bSavePending = false;
    m_ResetNote.clear();
    m_footerNote.clear();
}

juce::String PopupAdvancedNetworkSettings::GetTitle()
{
    const auto prefix = juce::translate(Texts::Title);
    return m_pSystemFile != nullptr ? prefix + m_pSystemFile->m_SystemName : prefix;
}

// The width is ten sample addresses, each rounded up to whole pixels, but no more than maxWidth: a
// sample of 131.2 pixels gives 1320, or 1200 if that is the limit. The height keeps the value the
// caller passed in.
void PopupAdvancedNetworkSettings::GetExpectedSize(int maxWidth, int maxHeight, int& width, int& height)
{
    juce::ignoreUnused(maxHeight, height);
    const auto font =
        KLayoutManager::GetDefault() != nullptr ? KLayoutManager::GetDefault()->m_FontRegular : juce::Font(17.5f);
    width = juce::jmin(maxWidth, 10 * (int) std::ceil(font.getStringWidthFloat(" 000.000.000.000 ")));
}

juce::String PopupAdvancedNetworkSettings::GetFooterButtonText(int index)
{
    switch (index)
    {
        case 0: return juce::translate(Texts::Cancel);
        case 1: return juce::translate(Texts::Apply);
        default: return "???";
    }
}

// CANCEL answers 0 and a completed apply 1; _Apply answers -1 whenever the user still has
// something to do or decide.
int PopupAdvancedNetworkSettings::OnFooterButton(int index)
{
    switch (index)
    {
        case 0: return 0;
        case 1: return _Apply();
        default: return index;
    }
}

//==============================================================================
void PopupAdvancedNetworkSettings::_ShowPage(int index)
{
    m_ButtonBar.SetSelectedID(index + 1);
    m_CurrentPageIndex = index;
    for (int i = 0; i < m_Pages.size(); ++i)
        m_Pages[i]->setVisible(i == index);
}

void PopupAdvancedNetworkSettings::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The bar has already moved to the clicked button here, while m_CurrentPageIndex still names
    // the page on show. An index without a page, such as one from an empty selection, is ignored.
    const int wanted = m_ButtonBar.GetSelectedIndex();
    if (! juce::isPositiveAndBelow(wanted, m_Pages.size()))
        return;
    // The page whose editor holds an invalid value shows the problem itself; the user stays on it.
    if (wanted != m_CurrentPageIndex && juce::isPositiveAndBelow(m_CurrentPageIndex, m_Pages.size())
        && ! m_Pages[m_CurrentPageIndex]->CanSwitchToAnotherContext())
    {
        // Moves the bar back: leaving page 1 for page 2 is refused by selecting button 2 again, so
        // bar and page agree.
        m_ButtonBar.SetSelectedID(m_CurrentPageIndex + 1);
        return;
    }
    _ShowPage(wanted);
}

// The note about discarded edits goes first, because the evaluation started next copies
// m_ResetNote into the footer.
void PopupAdvancedNetworkSettings::_OnPageEdited()
{
    m_ResetNote.clear();
    _StartEvaluationTimer();
}

void PopupAdvancedNetworkSettings::_EnablePages()
{
    // Nothing can be edited without a document, nor while another instance holds control of it.
    const bool editable = m_pSystemFile != nullptr && ! m_pSystemFile->m_ControlledElsewhere;
    for (auto* page : m_Pages)
        page->setEnabled(editable);
}

bool PopupAdvancedNetworkSettings::_IsInPopupLayer() const
{
    return isVisible() && getParentComponent() != nullptr;
}

void PopupAdvancedNetworkSettings::_RepaintPopupLayer()
{
    if (auto* popups = PopupManager::m_pInstance)
        popups->GetView().repaint();
}

// No value means the interfaces are unknown and the evaluation gives no caution. An empty list is
// different: nothing in it can match, so the caution appears.
std::optional<CNM::NetworkInterfaceList> PopupAdvancedNetworkSettings::_GetHostInterfaces()
{
    if (auto* model = NetworkModel::m_pInstance)
        return model->GetPhysicalNetworks().GetHostInterfaces();
    return std::nullopt;
}

void PopupAdvancedNetworkSettings::timerCallback()
{
    // A juce::Timer repeats until stopped; stopping it first makes each start count for one
    // evaluation.
    stopTimer();

    // After a failed save the pages no longer count as changed, so the pending save alone has to
    // keep APPLY available.
    bool anyChanged = m_bSavePending;
    bool anyInvalid = false;
    for (auto* page : m_Pages)
    {
        anyChanged = anyChanged || page->m_bChanged;
        if (! page->CanSwitchToAnotherContext())
            anyInvalid = true;
    }
    const bool enabled =
        m_pSystemFile != nullptr && ! m_pSystemFile->m_ControlledElsewhere && ! anyInvalid && anyChanged;
    SetFooterButtonEnabled(1, enabled);

    // Starting from the reset note, or from nothing, removes a caution left by an earlier
    // evaluation. A new caution below replaces the note.
    m_footerNote = m_ResetNote;
    _RepaintPopupLayer();

    // The address check concerns page 0 only; a page of another type from a replaced factory gives
    // null here and ends the evaluation without a caution.
    auto* devices =
        m_Pages.isEmpty() ? nullptr : dynamic_cast<PopupAdvancedNetworkSettings_DeviceAddresses*>(m_Pages[0]);
    if (! enabled || devices == nullptr || ! devices->IsManualIPModeActive())
        return;
    const auto hosts = _GetHostInterfaces();
    if (! hosts.has_value())
        return;
    const juce::uint32 address = devices->GetNetworkAddress().GetIP32();
    auto list = *hosts;
    for (int i = 0; i < list.GetInterfaceCount(); ++i)
        if (auto* itf = list.GetInterface(i);
            itf != nullptr && (ToIP32(itf->m_Mask) & address) == ToIP32(itf->m_Network))
            return;
    m_footerNote = juce::translate(Texts::Caution);
    _RepaintPopupLayer();
}

//==============================================================================
void PopupAdvancedNetworkSettings::OnSystemDataChange(SystemFile::Ptr document)
{
    // Another document, or none, ends what was pending for the old one. A change notice for the
    // same document keeps m_bSavePending, since its values are still unsaved.
    if (document != m_pSystemFile)
    {
        m_bConfirming = false;
        m_bSavePending = false;
        m_pSystemFile = document;
    }

    const bool fullMode = _IsFullMode();
    bool discarded = false;
    // In full mode a reset leaves each page unchanged, whatever ResetFromSystemConfigData does to
    // the flag. In the mode for joining devices m_bReset is false, so a page that marks itself
    // changed while it fills in values keeps that mark and APPLY can become available without an
    // edit.
    for (auto* page : m_Pages)
    {
        discarded = discarded || (fullMode && page->m_bChanged);
        page->m_pSystemFile = m_pSystemFile;
        page->m_bChanged = false;
        page->m_bReset = fullMode;
        page->ResetFromSystemConfigData();
        if (page->m_bReset)
            page->m_bChanged = false;
        page->m_bReset = false;
    }

    _EnablePages();

    if (m_Pages.isEmpty())
        return;
    // Tells a waiting _Apply that the values the user was asked about have been replaced, even
    // though the document may be the same object.
    ++m_PageGeneration;
    m_bPagesFresh = false;
    if (discarded)
    {
        m_ResetNote = juce::translate(Texts::EditsDiscarded);
        NSLogger::Write(NSLogger::LevelInfo, kLogSource, "Edits discarded", "the configuration changed");
    }
    _StartEvaluationTimer();
}

void PopupAdvancedNetworkSettings::ConfigureForDevicesMissingFixedIP(const juce::Array<CNM::InstanceID>& devices)
{
    // Setting the same list again must not rebuild the pages, as that would lose the edits in
    // them.
    if (&devices == &m_DevicesToBeAdded || devices == m_DevicesToBeAdded)
        return;
    // Only a switch between an empty and a filled list changes the mode. Going from two devices to
    // three rebuilds the pages but keeps the page index.
    const bool modeChanges = devices.isEmpty() != m_DevicesToBeAdded.isEmpty();
    m_DevicesToBeAdded = devices;
    // Pages are built for one mode and one device list: a new one while shown rebuilds them.
    if (! m_Pages.isEmpty())
    {
        _DeletePages();
        if (modeChanges)
            m_CurrentPageIndex = 0;
        // While the popup is not in the layer nothing is built; the next OnShow finds no pages and
        // does it then.
        if (_IsInPopupLayer())
            OnShow();
    }
}

// The pages share the area below the bar, or the whole area when the bar is hidden: at a height of
// 600 they get 560 with the bar. Limiting the bar to the own height keeps it inside a very low
// popup.
void PopupAdvancedNetworkSettings::resized()
{
    auto area = getLocalBounds();
    if (m_ButtonBar.isVisible())
    {
        m_ButtonBar.setBounds(area.removeFromTop(juce::jmin(getHeight(), ButtonBarHeight)));
        m_ButtonBar.toFront(false);
    }
    for (auto* page : m_Pages)
        page->setBounds(area);
}

//==============================================================================
int PopupAdvancedNetworkSettings::_Apply()
{
    if (m_pSystemFile == nullptr || m_pSystemFile->m_ControlledElsewhere)
        return -1;

    // A field still being typed in has reported nothing yet: leaving it makes its row check and keep it.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf(focused))
        focused->giveAwayKeyboardFocus();
    // Checks all pages, including hidden ones, before anything is asked or written. The first one
    // that refuses is brought to the front.
    for (int i = 0; i < m_Pages.size(); ++i)
    {
        if (m_Pages[i]->CanSwitchToAnotherContext())
            continue;
        // The rejected value stays on screen where the user can mend it; nothing is written meanwhile.
        SetFooterButtonEnabled(1, false);
        _ShowPage(i);
        return -1;
    }

    juce::StringArray texts;
    for (auto* page : m_Pages)
        page->GetConfirmationTextIfNeeded(texts);

    if (! texts.isEmpty())
    {
        // Both are remembered because the message loop runs on during the question: the pointer
        // shows a switch to another document, the generation a reset or deletion of the pages.
        const auto document = m_pSystemFile;
        const int generation = m_PageGeneration;
        m_bConfirming = true;
        const int answer =
            PopupInfo::showOkCancelBox(PopupInfoIcon_Question, juce::translate(Texts::ConfirmTitle),
                                       texts.joinIntoString("<br><br>") + juce::translate(Texts::ConfirmTail),
                                       juce::translate(Texts::ConfirmCancel), juce::translate(Texts::ConfirmApply), -1);
        m_bConfirming = false;
        // Anything but the apply button counts as a refusal, including the -1 given as the default
        // answer. The edits stay in the pages.
        if (answer != 1)
            return -1;
        // A document change during the question reset the pages (or a take-over closed the popup): the edits
        // the user confirmed are gone, and applying what the pages hold now would write something else.
        if (m_pSystemFile != document || m_PageGeneration != generation || m_Pages.isEmpty()
            || m_pSystemFile->m_ControlledElsewhere)
        {
            NSLogger::Write(NSLogger::LevelWarning, kLogSource, "Not applied", "the configuration changed");
            if (_IsInPopupLayer())
                Tell(PopupInfoIcon_Warning, juce::translate(Texts::NotAppliedTitle),
                     juce::translate(Texts::NotAppliedText));
            return -1;
        }
    }

    // Must be worked out before the loop below, which clears the changed marks. A pending save
    // counts as a device change, so pressing APPLY again retries the save and the sending even if
    // no page has changed since.
    const bool devicesChanged = m_bSavePending || (! m_Pages.isEmpty() && m_Pages[0]->m_bChanged);
    const auto document = m_pSystemFile;
    for (auto* page : m_Pages)
    {
        if (! page->m_bChanged)
            continue;
        if (! page->ApplyChanges())
            return -1;
        // Applied: the reset that the document's change notice brings discards nothing.
        page->m_bChanged = false;
    }
    // Changes to the asset or PTP page alone end here: the document is marked modified but neither
    // saved nor sent from this method.
    document->SetModifiedFlag(true);

    if (devicesChanged)
    {
        if (! document->SaveToJSONFileIfNeeded(false))
        {
            // The values are in the document already; APPLY stays available to save and send them.
            m_bSavePending = true;
            // A failure without a reason is logged but shows no box. In either case the popup
            // keeps going, and the evaluation turns APPLY on again through m_bSavePending.
            const auto& reason = document->GetLastSaveError();
            NSLogger::Write(NSLogger::LevelError, kLogSource, "Save failed", reason);
            if (reason.isNotEmpty())
                Tell(PopupInfoIcon_Error, juce::translate(Texts::NotSavedTitle),
                     document->GetLastSaveFailureText() + "<br><br>" + juce::translate(Texts::NotSavedText));
            _StartEvaluationTimer();
            return -1;
        }
        m_bSavePending = false;

        // Sending follows only a successful save. A reason for not sending does not undo the
        // apply: the method still answers 1 and the user is told separately.
        const auto notSent = _StartSynchronisation();
        if (notSent.isNotEmpty())
        {
            NSLogger::Write(NSLogger::LevelWarning, kLogSource, "Saved, not sent", notSent);
            // After this popup has closed, so that the box is not taken for the popup's own.
            const auto text = juce::translate(Texts::NotSentText) + "<br>" + notSent;
            // The lambda holds its own copy of the text and does not use the popup, so it can run
            // after the popup has been closed or deleted.
            juce::MessageManager::callAsync(
                [text] { Tell(PopupInfoIcon_Information, juce::translate(Texts::NotSentTitle), text); });
        }
    }
    m_ResetNote.clear();
    return 1;
}

// The conditions are tested from the cheapest outwards and each returns its own reason; an empty
// string means the scenario was started.
juce::String PopupAdvancedNetworkSettings::_StartSynchronisation()
{
    auto* model = NetworkModel::m_pInstance;
    auto* runner = NetworkModelDeviceScenarios::m_pInstance;
    if (model == nullptr || runner == nullptr)
        return juce::translate(Texts::NoRunner);
    // Tested before the runner's flags and precheck are touched, so that a scenario in progress
    // keeps its own settings.
    if (runner->IsScenarioRunning())
        return juce::translate(Texts::ScenarioRunning);

    const auto& systemName = m_pSystemFile->m_SystemName;
    model->EnsureCurrentPhysicalNetworkIsHostingSystem(systemName);
    // The runner is shared, so both flags are set for this run rather than left as an earlier user
    // put them.
    runner->m_bAskOnMismatch = false;
    runner->m_bSkipResetWait = false;

    bool prepared = false;
    // Full mode sends to the devices found for this system on the active network, and a signature
    // of 0 means there is no such network. The other mode takes the list the popup was configured
    // with and looks nothing up.
    if (_IsFullMode())
    {
        const auto signature = model->GetPhysicalNetworks().GetActivePhysicalNetworkSignature();
        if (signature == 0)
            return juce::translate(Texts::NoActiveNetwork);
        const auto devices = model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(signature, systemName);
        if (devices.isEmpty())
            return juce::translate(Texts::NoDevice);
        prepared = runner->m_Precheck._Prepare(m_pSystemFile, devices);
    }
    else
        prepared = runner->m_Precheck._Prepare(m_pSystemFile, m_DevicesToBeAdded);
    if (! prepared)
        return juce::translate(Texts::PrecheckFailed);

    // Reached only after _Prepare has accepted the document and the devices, since the scenario is
    // started without being handed either.
    NSLogger::Write(NSLogger::LevelInfo, kLogSource, "Synchronisation", systemName);
    runner->StartScenario(NetworkModelDeviceScenarios::NMDSTSID_SyncConfigFiles);
    return {};
}
