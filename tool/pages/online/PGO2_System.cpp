/*
 * Shows the devices of one system name in one physical network as a card of tiles, and turns
 * clicks, ticks and drops into device actions. Update stores the card's identity and flags and
 * defers the costlier work to handleAsyncUpdate, which gathers the devices and then sets the
 * buttons that depend on them. The ticked devices form the selection that the bulk actions use.
 * For a drag, isInterestedInDragSource checks the devices once and keeps the verdict, and
 * itemDropped hands the accepted ones to the firmware updater. Make-current picks between the open
 * document, the library file and a cached remote copy.
 */
#include "tool/pages/online/PGO2_System.h"

#include "foundation/MessageQueue.h"
#include "foundation/TarvikSettings.h"
#include "network/NetworkModel.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelDeviceScenarios.h"
#include "tool/pages/MainMenuMessage_OpenFile.h"
#include "tool/pages/online/PGO2_Device.h"
#include "tool/pages/online/PGO2_DiscoveredOnlineSystems.h"
#include "tool/pages/online/PGO2_DragDescription.h"
#include "tool/pages/online/PGO2_GeneralPurposeStrings.h"
#include "tool/pages/online/PageGoOnlineV2.h"
#include "widgets/look/ColourPalette.h"
#include "widgets/look/KLayoutManager.h"

const char* const PGO2_System::EmptyListText = "[ No Device ]  -  Drag and drop devices here";
const char* const PGO2_System::MakeCurrentText = "MAKE CURRENT";
const char* const PGO2_System::UpdateSystemText = "UPDATE SYSTEM";
const char* const PGO2_System::FactoryDefaultPrefix = "FACTORY DEFAULT";
const char* const PGO2_System::CurrentSystemPrefix = "CURRENT SYSTEM";
const char* const PGO2_System::UnsupportedText = "THE CURRENT SYSTEM DOES NOT CONTAIN SETTINGS FOR ";
const char* const PGO2_System::DeviceText = " device";

namespace
{
constexpr int kAutoScrollEdge = 20;
constexpr int kAutoScrollStep = 10;
// 0x66 is 102 of 255, so the shade darkens the picture by 40 percent and leaves it recognisable.
constexpr juce::uint8 kWarningShade = 0x66;
const juce::Colour kDropFrame = juce::Colours::orange;

struct ModelText
{
    int deviceType;
    const char* text;
};
// Types 79 and 84 share one text, so a warning about both names the model once.
const ModelText kModelTexts[] = { { 77, "KN5" },   { 78, "KL4" }, { 79, "KN5PW" },
                                  { 84, "KN5PW" }, { 80, "KT6" }, { 255, "KWLAN" } };
const char* const kUnknownModel = "Unknown";

juce::uint32 AnnouncedConfigHash(const NetworkModelDevice& device)
{
    const auto& app = device.GetRemoteApp();
    // A device without a remote app counts as hash 0 and so differs from a document whose hash is
    // not 0.
    return app != nullptr ? app->GetIdentity().SystemSubID : 0;
}
} // namespace

//==============================================================================
PGO2_System::PGO2_System()
{
    auto& bar = m_List.m_TitleBar;
    bar.m_PreferredHeight = TitleBarHeight;
    bar.m_TextColourIds[0] = CPID_StackableList_TitleBar_Fg;
    bar.m_TextColourIds[1] = CPID_StackableList_TitleBar_AltFg;
    bar.m_BackgroundColourIds[0] = CPID_StackableList_TitleBar_Sys_Bkg;
    bar.m_BackgroundColourIds[1] = CPID_StackableList_TitleBar_Sys_AltBkg;
    bar.m_TitleIndent = TitleIndent;
    bar.m_FixedButtonWidth = ButtonWidth;
    bar.AddTextButton(MakeCurrentButtonId, juce::translate(MakeCurrentText), MakeCurrentHelpId);
    bar.AddTextButton(UpdateSystemButtonId, juce::translate(UpdateSystemText), UpdateSystemHelpId);
    bar.addListener(this);
    m_List.m_ListBox.m_Model = this;
    m_List.m_Header = &m_BulkEditBar;
    // Added without being made visible: the bar stays hidden until Update turns bulk edit on.
    m_List.addChildComponent(m_BulkEditBar);
    m_List.m_EmptyListLabel.text = juce::translate(EmptyListText);
    addAndMakeVisible(m_List);
    _CheckUpdateSystemsButtonVisibility();
}

PGO2_System::~PGO2_System()
{
    // A pending update must not run on a card that is being destroyed, and the list must not call
    // back into it, so both ties are cut before the device lists are emptied.
    cancelPendingUpdate();
    m_List.m_TitleBar.removeListener(this);
    m_List.m_ListBox.m_Model = nullptr;
    m_List.m_Header = nullptr;
    m_Devices.clear();
    m_Selection.clear();
    m_PendingDrop.clear();
    m_AcceptedDrop.clear();
}

void PGO2_System::Update(juce::int64 signature, const juce::String& systemName, bool current, bool bulkEdit,
                         bool activeNetwork, SystemFile::Ptr document, int titleColourIndex, int row)
{
    // Ticks belong to one bulk-edit session; switching the mode either way drops them.
    if (bulkEdit != m_BulkEdit)
        m_Selection.clear();
    m_BulkEdit = bulkEdit;
    m_BulkEditBar.setVisible(bulkEdit);
    // Showing or hiding the bulk-edit bar can change the card's height, so the container has to
    // lay out its sections again. A card not yet placed in a container skips this.
    if (auto* container = findParentComponentOfClass<StackableListContainer>())
        container->TrigRecalcLayout();

    m_Signature = signature;
    m_SystemName = systemName;
    m_Current = current;
    m_ActiveNetwork = activeNetwork;
    m_SystemFile = std::move(document);

    auto& bar = m_List.m_TitleBar;
    bar.m_TextColourIndex = (juce::uint8)(titleColourIndex != 0 ? 1 : 0);
    // Even and odd rows take different backgrounds, so that neighbouring cards can be told apart.
    bar.m_BackgroundColourIndex = (juce::uint8)(row % 2);

    // The factory-default name is tested first and ignores case, so such a system keeps this
    // prefix even when it is the current one.
    if (systemName.equalsIgnoreCase(SystemFile::factoryDefaultName))
        bar.m_Title = juce::translate(FactoryDefaultPrefix) + " - " + systemName.toUpperCase();
    else if (current)
        bar.m_Title = juce::translate(CurrentSystemPrefix) + " - " + systemName.toUpperCase();
    else
        bar.m_Title = systemName.toUpperCase();
    bar.repaint();

    // Several calls before the message loop runs again end in one rebuild, which then uses the
    // values of the last call.
    triggerAsyncUpdate();
}

void PGO2_System::handleAsyncUpdate()
{
    // The devices must be gathered first: the button steps read m_Devices and would otherwise
    // judge the previous list.
    _RebuildContent();
    _UpdateToolBarButtons();
    _CheckUpdateSystemsButtonVisibility();
}

void PGO2_System::_RebuildContent()
{
    auto* model = NetworkModel::m_pInstance;
    m_Devices = model != nullptr
                    ? model->GetSortedDeviceArrayForPhysicalNetworkSignatureAndSystemName(m_Signature, m_SystemName)
                    : juce::ReferenceCountedArray<NetworkModelDevice>();
    // The ticks go with the old device list, so that an action cannot reach a device that has left
    // the card.
    m_Selection.clear();
    m_List.UpdateContent();
}

void PGO2_System::_UpdateToolBarButtons()
{
    auto& bar = m_List.m_TitleBar;
    bar.SetButtonVisible(MakeCurrentButtonId, ! m_Current);
    if (! m_Devices.isEmpty())
        bar.m_SecondText = juce::String(m_Devices.size()) + DeviceText + (m_Devices.size() >= 2 ? "s" : "");
    bar.repaint();
    m_BulkEditBar._UpdateButtons();
}

void PGO2_System::_CheckUpdateSystemsButtonVisibility()
{
    bool differs = false;
    if (m_Current && m_SystemFile != nullptr)
    {
        const auto hash = m_SystemFile->GetNativeModel().conformanceHash;
        // One differing device is enough. With document hash 5, devices announcing 5, 5 and 7 show
        // the button; 5 and 5 hide it. Cards that are not current, or have no document, never show
        // it.
        for (auto* device : m_Devices)
            differs = differs || AnnouncedConfigHash(*device) != hash;
    }
    m_List.m_TitleBar.SetButtonVisible(UpdateSystemButtonId, differs);
}

//==============================================================================
void PGO2_System::paintOverChildren(juce::Graphics& g)
{
    // The list covers the whole card, so a frame drawn in paint() would be hidden beneath it.
    if (! m_DragHover)
        return;
    g.setColour(kDropFrame);
    g.drawRect(getLocalBounds(), 1);
}

void PGO2_System::resized()
{
    m_List.setBounds(getLocalBounds());
}

int PGO2_System::GetExpectedHeight(int)
{
    // The card adds nothing around its list, so the list's height is the card's, whatever width is
    // offered.
    return m_List.GetExpectedHeight();
}

int PGO2_System::GetNumRows()
{
    return m_Devices.size();
}

VariableHeightItemBase* PGO2_System::RefreshComponentForRow(int row, bool, VariableHeightItemBase* existing)
{
    auto* tile = dynamic_cast<PGO2_Device*>(existing);
    if (tile == nullptr)
    {
        delete existing;
        tile = new PGO2_Device();
    }
    NetworkModelDevice::Ptr device = m_Devices[row];
    // Reset gives a reused tile its whole state again, because it may have shown another device
    // before. The tick is read from m_Selection, which is why a change of the selection is
    // followed by UpdateContent.
    tile->Reset(device, this, m_Current, m_ActiveNetwork, m_BulkEdit,
                device != nullptr && m_Selection.contains(device.get()),
                row % 2 == 0 ? CPID_WidgetOptionContent_Bkg0 : CPID_WidgetOptionContent_Bkg1);
    return tile;
}

void PGO2_System::toggleSelection(NetworkModelDevice* device)
{
    if (device == nullptr)
        return;
    // The selection holds the model's device objects and compares them by pointer, not by name or
    // id.
    if (m_Selection.contains(device))
        m_Selection.removeObject(device);
    else
        m_Selection.add(device);
    _UpdateToolBarButtons();
    m_List.UpdateContent();
}

void PGO2_System::DragSelectedDevices(PGO2_Device* tile, const juce::MouseEvent& event)
{
    auto* list = _FindDiscoveredSystems();
    if (list == nullptr || tile == nullptr)
        return;
    // Ticked devices take precedence: with two tiles ticked, a drag begun on a third carries the
    // two. The tile's own device goes along when nothing is ticked.
    juce::ReferenceCountedArray<NetworkModelDevice> devices = m_Selection;
    if (devices.isEmpty() && tile->GetDevice() != nullptr)
        devices.add(tile->GetDevice());
    list->DragDevices(this, tile, devices, event, m_Signature);
}

void PGO2_System::toggleAllSelection()
{
    // The button's present state decides, not the number of ticks: when it is on, all ticks go,
    // otherwise the whole device list is taken over.
    if (m_BulkEditBar.m_AllButton.getToggleState())
        m_Selection.clear();
    else
        m_Selection = m_Devices;
    _UpdateToolBarButtons();
    m_List.UpdateContent();
}

void PGO2_System::updateFirmware(PGO2_Device* tile)
{
    juce::ReferenceCountedArray<NetworkModelDevice> devices = m_Selection;
    if (devices.isEmpty())
    {
        if (tile == nullptr || tile->GetDevice() == nullptr)
            return;
        devices.add(tile->GetDevice());
    }
    // In advanced mode the firmware is selected first; otherwise the updater looks for the last
    // one itself.
    if (PGO2_Device::IsAdvancedModeOn())
        FirmwareUpdater::SelectFirmwareForDeviceThenUpdate(devices);
    else
        FirmwareUpdater::FindLastFirmwareForDeviceThenUpdate(devices);
}

void PGO2_System::restart(PGO2_Device* tile, bool withScenario)
{
    // A running scenario refuses the restart: the ticks stay for a later try.
    if (BulkEditBar::IsScenarioRunning())
        return;
    if (! m_Selection.isEmpty())
    {
        // The copy is taken before the ticks are cleared and also holds a reference to the
        // devices. The card is brought up to date before the scenario starts, so nothing of it is
        // touched afterwards.
        const juce::ReferenceCountedArray<NetworkModelDevice> devices = m_Selection;
        m_Selection.clear();
        _UpdateToolBarButtons();
        m_List.UpdateContent();
        NetworkModelDeviceScenarios::Restart(devices, withScenario);
        return;
    }
    if (tile == nullptr || tile->GetDevice() == nullptr)
        return;
    // A single device restarts at once, without the reset scenario.
    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    devices.add(tile->GetDevice());
    // Without a scenario runner the device gets its reset directly.
    if (NetworkModelDeviceScenarios::m_pInstance != nullptr)
        NetworkModelDeviceScenarios::Restart(devices, false);
    else
        devices.getFirst()->SendImmediateReset();
}

void PGO2_System::removeSelection()
{
    // As with restart, the ticks survive a refusal, so the user can try again once the running
    // scenario has ended.
    if (BulkEditBar::IsScenarioRunning() || m_Selection.isEmpty())
        return;
    const juce::ReferenceCountedArray<NetworkModelDevice> devices = m_Selection;
    m_Selection.clear();
    _UpdateToolBarButtons();
    m_List.UpdateContent();
    NetworkModelDeviceScenarios::ResetFactorySettings(devices);
}

void PGO2_System::resetLocalChangesOfSelection()
{
    sendToSelection(GPSID_RLN_ResetLocalChanges, {});
}

void PGO2_System::sendToSelection(int id, const juce::String& text)
{
    // The loop runs over a copy, so a change of the selection while sending cannot disturb it.
    const juce::ReferenceCountedArray<NetworkModelDevice> devices = m_Selection;
    for (auto* device : devices)
        device->SendGeneralPurposeString(id, text, false);
}

PGO2_DiscoveredOnlineSystems* PGO2_System::_FindDiscoveredSystems() const
{
    return findParentComponentOfClass<PGO2_DiscoveredOnlineSystems>();
}

//==============================================================================
void PGO2_System::OnTitleBar_ButtonClick(int buttonId)
{
    // Without a document neither button acts, since both paths below start from it.
    if (m_SystemFile == nullptr)
        return;
    if (buttonId == UpdateSystemButtonId && m_Current)
        FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(m_SystemFile, false, {});
    else if (buttonId == MakeCurrentButtonId)
        _MakeCurrent();
}

// Chooses the file to open from modification times alone and opens nothing as the document;
// _MakeCurrent acts on the answer. A request left at its defaults means that the open document
// stays.
PGO2_System::OpenRequest PGO2_System::DecideMakeCurrent(const juce::String& name, const SystemFile* document,
                                                        const RSFCItem* newest)
{
    OpenRequest request;
    if (document != nullptr && document->m_SystemName == name)
    {
        // The remote copy must be strictly newer: with the document at 500, a copy at 500 changes
        // nothing and one at 501 is opened.
        if (newest != nullptr && document->m_ModificationTime < newest->m_ModificationTime)
            request = { true, newest->m_File, true };
        return request;
    }

    // The announced name is a device's text: the library's own mapping keeps the file inside the library.
    const auto library = TarvikSettings::GetLibraryFolder();
    const auto local = library.getChildFile(SystemFile::GetLibraryFileNameForSystemName(name) + ".rlns");
    juce::int64 localTime = 0;
    bool loaded = false;
    if (local.isAChildOf(library) && local.existsAsFile())
    {
        // The library file is loaded into a throwaway object just to learn its modification time.
        // A file that fails to load keeps time 0 and loaded false, so it cannot win against a
        // cached copy.
        SystemFile::Ptr copy = new SystemFile();
        loaded = copy->LoadFromJSONFile(local, false);
        localTime = loaded ? copy->m_ModificationTime : 0;
    }
    // On equal times the library file wins: local 700 against cached 700 opens the local one,
    // against 900 the cached one. The last value of the request marks the file as a remote copy.
    if (newest == nullptr || (loaded && localTime >= newest->m_ModificationTime))
        request = { true, local, false };
    else
        request = { true, newest->m_File, true };
    return request;
}

void PGO2_System::_MakeCurrent()
{
    if (m_Devices.isEmpty())
        return;
    const auto name = m_Devices.getFirst()->GetSystemName();
    auto* model = NetworkModel::m_pInstance;
    // The network becomes the active one before the choice of file, so this holds even when no
    // other document is opened.
    if (model != nullptr)
        model->GetPhysicalNetworks().SetActivePhysicalNetworkSignature(m_Signature);

    // The result is kept in a local for as long as DecideMakeCurrent uses the plain pointer taken
    // from it.
    const auto newest = model != nullptr ? model->GetRemoteSystemFileCache().FindNewestForName(name) : nullptr;
    const auto request = DecideMakeCurrent(name, m_SystemFile.get(), newest.get());
    if (request.open)
    {
        // Opening drops the open document: the shell asks first when it has unsaved changes.
        MessageQueue::QueueMessage(
            new MainMenuMessage_OpenFile(request.file.getFullPathName(), request.remoteCopy, false, true));
        return;
    }
    // The document is held in a local, so the updater call does not depend on the card's member
    // after the page has reacted to the change.
    const auto document = m_SystemFile;
    if (auto* page = findParentComponentOfClass<PageGoOnlineV2>())
        page->OnSystemConfigDataChange();
    FirmwareUpdater::CheckMandatoryFirmwareForSystemWithoutUpdate(document);
}

//==============================================================================
juce::String PGO2_System::GetModelText(int deviceType)
{
    for (const auto& entry : kModelTexts)
        if (entry.deviceType == deviceType)
            return entry.text;
    return kUnknownModel;
}

juce::String PGO2_System::MakeUnsupportedText(const juce::StringArray& models)
{
    // The models are joined without a space, as in "KN5,KT6".
    return juce::translate(UnsupportedText) + models.joinIntoString(",");
}

void PGO2_System::_CheckDrop(const SourceDetails& details)
{
    // The old verdict goes first. An early return below therefore means a silent refusal: nothing
    // accepted and no warning image.
    m_AcceptedDrop.clear();
    m_WarningImage = {};
    m_WarningText = {};
    PGO2_DragDescription description;
    // Devices join only from a card of the same physical network, so a foreign signature ends the
    // check before anything is saved.
    if (! PGO2_DragDescription::Read(details.description.toString(), description)
        || description.m_Signature != m_Signature || m_SystemFile == nullptr)
        return;
    auto* model = NetworkModel::m_pInstance;
    if (model == nullptr)
        return;

    juce::ReferenceCountedArray<NetworkModelDevice> devices;
    // Ids that the model does not know, for instance of a device that has gone offline meanwhile,
    // are left out without a warning.
    for (const auto& id : description.m_InstanceIDs)
        if (auto device = model->GetDevices().FindDevice(id))
            devices.add(device);
    // Devices join the system as it is on disk: one save for the whole drag, and none of them is taken when it
    // fails.
    const bool saved = devices.isEmpty() || ! m_SystemFile->IsModified() || m_SystemFile->SaveToJSONFileIfNeeded(false);

    juce::StringArray unsupported;
    for (auto* device : devices)
    {
        const int type = device->m_DeviceType;
        // A type is supported when the document has at least one role and one front setting for
        // it. A failed save makes every device of the drag count as unsupported, so the warning
        // then lists all their models.
        auto* roles = m_SystemFile->GetRoleList(type);
        auto* fronts = m_SystemFile->GetIOSettingsFrontList(type);
        const bool supported =
            saved && roles != nullptr && roles->GetCount() > 0 && fronts != nullptr && fronts->GetCount() > 0;
        if (supported)
            m_AcceptedDrop.add(device);
        else
            unsupported.addIfNotAlreadyThere(GetModelText(type));
    }
    if (unsupported.isEmpty())
        return;

    // The drag is taken whole or not at all: with types 77 and 80, where only 80 lacks roles, the
    // KN5 is dropped from the accepted list too and the warning names KT6.
    m_AcceptedDrop.clear();
    m_WarningText = MakeUnsupportedText(unsupported);
    auto* list = _FindDiscoveredSystems();
    const auto plain = list != nullptr ? list->GetDragImage() : juce::Image();
    if (! plain.isValid())
    {
        // With no picture to draw on, a transparent pixel keeps the image valid, which is how
        // isInterestedInDragSource knows that there is a warning.
        m_WarningImage = juce::Image(juce::Image::ARGB, 1, 1, true);
        return;
    }
    // Images share their pixels when assigned. Without a real copy the warning would be painted
    // into the list's plain image, which must return when the drag moves on to another card.
    m_WarningImage = plain.createCopy();
    juce::Graphics g(m_WarningImage);
    g.fillAll(juce::Colours::black.withAlpha(kWarningShade));
    juce::AttributedString text;
    text.setText(m_WarningText);
    text.setColour(findColour(CPID_Error));
    if (auto* layout = KLayoutManager::GetDefault())
        text.setFont(layout->m_FontBold);
    text.setJustification(juce::Justification::centred);
    text.setWordWrap(juce::AttributedString::byWord);
    text.draw(g, m_WarningImage.getBounds().toFloat());
}

bool PGO2_System::isInterestedInDragSource(const SourceDetails& details)
{
    auto* list = _FindDiscoveredSystems();
    if (! m_Current)
    {
        // A card that is not current takes no drops. It puts the plain image back, in case the
        // current card had replaced it with a warning.
        if (list != nullptr)
            list->ShowDragImage(list->GetDragImage());
        return false;
    }
    // The check saves the document and paints an image: once per drag, not at every mouse move.
    const int serial = list != nullptr ? list->GetDragSerial() : 0;
    if (serial != m_CheckedDragSerial)
    {
        _CheckDrop(details);
        m_CheckedDragSerial = serial;
    }
    // Filled from the kept verdict at each call, because itemDragExit empties it while the serial
    // still prevents a second check.
    m_PendingDrop = m_AcceptedDrop;
    if (list != nullptr)
        list->ShowDragImage(m_WarningImage.isValid() ? m_WarningImage : list->GetDragImage());
    return ! m_PendingDrop.isEmpty();
}

void PGO2_System::_AutoScroll(const SourceDetails& details)
{
    if (auto* list = _FindDiscoveredSystems())
    {
        auto& viewport = list->GetViewport();
        // The position arrives relative to this card, but the scroll edges are those of the
        // viewport. Within 20 pixels of an edge the list scrolls by at most 10 pixels per call, so
        // cards out of sight can be reached.
        const auto position = viewport.getLocalPoint(this, details.localPosition);
        viewport.autoScroll(position.x, position.y, kAutoScrollEdge, kAutoScrollStep);
    }
}

void PGO2_System::itemDragEnter(const SourceDetails& details)
{
    m_DragHover = m_Current;
    _AutoScroll(details);
    repaint();
}

void PGO2_System::itemDragMove(const SourceDetails& details)
{
    _AutoScroll(details);
    repaint();
}

void PGO2_System::itemDragExit(const SourceDetails&)
{
    // The accepted list and its serial stay, so coming back in the same drag needs no new save or
    // painting.
    m_PendingDrop.clear();
    m_DragHover = false;
    repaint();
}

void PGO2_System::itemDropped(const SourceDetails&)
{
    m_DragHover = false;
    repaint();
    // The updater may show boxes whose loops rebuild the page: the card hands its list over and is not
    // touched again.
    const juce::ReferenceCountedArray<NetworkModelDevice> devices = m_PendingDrop;
    m_PendingDrop.clear();
    m_AcceptedDrop.clear();
    // Drag serials count up from 0, so -1 matches none of them and the next drag is checked
    // afresh.
    m_CheckedDragSerial = -1;
    const auto document = m_SystemFile;
    if (! devices.isEmpty() && m_Current && document != nullptr)
        FirmwareUpdater::CheckMandatoryFirmwareForSystemThenUpdate(document, false, devices);
}
