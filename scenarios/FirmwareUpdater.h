#pragma once

#include <juce_events/juce_events.h>

#include <memory>

#include "document/SystemFile.h"
#include "foundation/MessageBaseClass.h"
#include "network/FirmwareCacheFile.h"
#include "content/KVersion.h"
#include "network/NetworkModelDevice.h"
#include "scenarios/FirmwareCache.h"
#include "scenarios/NMDST_DeviceAccess.h"
#include "scenarios/PopupFirmwareFileChooser.h"
#include "widgets/popups/PopupInfo.h"

/** The firmware image cache changed; at most one waits on the bus. */
class GPMessages_OnFirmwareCacheUpdate : public MessageBaseClass
{
public:
    static constexpr int TypeId = 0x6001;
    GPMessages_OnFirmwareCacheUpdate() : MessageBaseClass(14, TypeId, "GPMessages_OnFirmwareCacheUpdate") {}
};

/** Decides which firmware image goes to which device and hands both to the scenario runner: the newest cached
    image after one confirmation, an image chosen per device type in the chooser, or the mandatory version for
    every device of a system. Owns the firmware cache and the chooser, and turns every cache change into
    `GPMessages_OnFirmwareCacheUpdate`. One instance (m_pInstance), created by the main component; the static
    operations do nothing without it. Message thread only. */
class FirmwareUpdater : public juce::ChangeListener
{
public:
    /** How the updater talks to the user: message boxes and the chooser through the popup layer. Tests
        answer in its place. */
    class UserInterface
    {
    public:
        virtual ~UserInterface() = default;
        virtual void ShowMessageBox(PopupInfoIconType icon, const juce::String& title, const juce::String& text,
                                    const juce::String& button);
        virtual int ShowOkCancelBox(PopupInfoIconType icon, const juce::String& title, const juce::String& text,
                                    const juce::String& first, const juce::String& second, int defaultResult);
        virtual void ShowChooser(PopupFirmwareFileChooser& chooser);
    };

    /** The texts the updater shows; "{1}" is "s" for two or more devices, or the model's display name. */
    struct Texts
    {
        static const char* const title;
        static const char* const noNewFirmware;
        static const char* const aboutToSend;
        static const char* const update;
        static const char* const cancel;
        static const char* const ok;
        static const char* const chooseFirmware;
        static const char* const noCompatibleFirmware;
    };

    /** The cache lies in the maker's application-data folder; devices are read through the network model. */
    FirmwareUpdater();
    /** The cache lies in `makerFolder`; `devices` (borrowed) and `ui` replace the network model's devices and
        the popup layer when given. */
    FirmwareUpdater(const juce::File& makerFolder, NMDST_DeviceAccess* devices, std::unique_ptr<UserInterface> ui);
    ~FirmwareUpdater() override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    /** Offers the selected devices the newest cached firmware that is newer than theirs, after one question. */
    static void FindLastFirmwareForDeviceThenUpdate(const juce::ReferenceCountedArray<NetworkModelDevice>& devices);
    /** Lets the user choose one image per device type of the selected devices, then sends without asking. */
    static void SelectFirmwareForDeviceThenUpdate(const juce::ReferenceCountedArray<NetworkModelDevice>& devices);
    static void _NextFirmwareSelectionStep();
    /** The chooser's answer for the current type. */
    static void OnPopupFirmwareFileChooserFileSelected(FirmwareCacheFile::Ptr image);
    /** The chooser was cancelled: the manual choice ends and nothing is sent. */
    static void _CancelChoice();

    /** Brings every online device of the system on the current physical network to the mandatory versions. */
    static void CheckMandatoryFirmwareForSystemWithoutUpdate(SystemFile::Ptr system);
    /** The same, then sends the configuration; `devices` (may be empty) replaces the system's devices. */
    static void
    CheckMandatoryFirmwareForSystemThenUpdate(SystemFile::Ptr system, bool askOnMismatch,
                                              const juce::ReferenceCountedArray<NetworkModelDevice>& devices);
    static void _SetDevicesToUpdateFromSystem(SystemFile::Ptr system);
    /** One entry per type 78, 77, 79, 84 and 80, empty where no mandatory image is cached; none at all in
        working modes 3 and 4 with the advanced mode on. */
    static void _SetMandatoryFirmwareFileToUse();

    /** The cached image of exactly the mandatory version for a device type, or null. */
    static FirmwareCacheFile::Ptr GetMandatoryFirmwareFile(juce::uint32 deviceType);
    /** The version of the newest cached image that fits a device type; empty when none fits. */
    static KVersion GetLastFirmwareVersion(juce::uint32 deviceType);

    /** The mandatory version of a device type; empty for a type without one. */
    static KVersion GetMandatoryVersion(juce::uint32 deviceType);
    /** The name the updater shows for a device type ("KN5PW" for 79 and 84, "Unknown" for others). */
    static juce::String GetDisplayName(juce::uint32 deviceType);
    /** An image fits a device of its own type; type-79 images also fit devices of type 84. */
    static bool Fits(juce::uint32 imageType, juce::uint32 deviceType) noexcept;

    FirmwareCache& GetCache() noexcept { return m_Cache; }
    PopupFirmwareFileChooser& GetChooser() noexcept { return m_Chooser; }
    const juce::ReferenceCountedArray<NetworkModelDevice>& GetDevicesToUpdate() const noexcept
    {
        return m_DevicesToUpdate;
    }
    const juce::ReferenceCountedArray<FirmwareCacheFile>& GetFilesToSend() const noexcept { return m_FilesToSend; }
    const juce::Array<juce::uint32>& GetTypesToChoose() const noexcept { return m_TypesToChoose; }

    static FirmwareUpdater* m_pInstance;

private:
    /** The newest image of the full list that fits a device of the type (79 and 84 share one entry of the
        newest-per-model list, where one of them would find nothing or an older image); null when none fits. */
    FirmwareCacheFile::Ptr _FindNewestFitting(juce::uint32 deviceType) const;
    /** Hands copies of the lists to the runner's manual or newest-image scenario. */
    void _Upload();

    PopupFirmwareFileChooser m_Chooser;
    FirmwareCache m_Cache;
    juce::ReferenceCountedArray<NetworkModelDevice> m_DevicesToUpdate;
    juce::ReferenceCountedArray<FirmwareCacheFile> m_FilesToSend;
    juce::Array<juce::uint32> m_TypesToChoose;

    std::unique_ptr<NMDST_DeviceAccess> m_pOwnDevices;
    NMDST_DeviceAccess* m_pDevices;
    std::unique_ptr<UserInterface> m_pUserInterface;

    JUCE_DECLARE_NON_COPYABLE(FirmwareUpdater)
};
