#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The hub's user settings: the customer data the support form keeps (an XML properties file saved 3000 ms
    after a change, at once by the setters) and the run-time flag that hides the hub window's SUPPORT tab.
    A base of the application object; the tray, the window and the support form reach it through the
    application. Message thread only. */
class DovrelSettings
{
public:
    /** The keys of the settings file; a missing key reads as the empty text or false. */
    struct Keys
    {
        static const char* const SupportName;
        static const char* const SupportCompany;
        static const char* const SupportCountry;
        static const char* const SupportCity;
        static const char* const SupportEmail;
        static const char* const SupportPhone;
        static const char* const SupportInfoSaved;
        /** The base address of the download service (scheme and host); tests point it at a loopback server. */
        static const char* const DownloadServer;
    };

    /** The download service's base address when the file names none. */
    static const char* const DefaultDownloadServer;

    static constexpr int SaveDelayMs = 3000;

    DovrelSettings();
    virtual ~DovrelSettings();

    /** The file's options: "Dovrel.settings" in the folder "Korvane" of the user's application-data folder,
        XML, saved 3000 ms after a change. */
    static juce::PropertiesFile::Options GetDefaultOptions();

    /** Chooses the file; the application does it in initialise. A file unfit to read is set aside first and
        a link is read and saved through (KSettingsFile). */
    void SetStorageOptions(const juce::PropertiesFile::Options& options);

    /** The user settings file, or null before the options are set. */
    juce::PropertiesFile* GetUserSettings();

    /** Saves the file when it has unsaved changes. */
    void SaveIfNeeded();

    juce::String GetSupportName() { return _GetText(Keys::SupportName); }
    juce::String GetSupportCompany() { return _GetText(Keys::SupportCompany); }
    juce::String GetSupportCountry() { return _GetText(Keys::SupportCountry); }
    juce::String GetSupportCity() { return _GetText(Keys::SupportCity); }
    juce::String GetSupportEmail() { return _GetText(Keys::SupportEmail); }
    juce::String GetSupportPhone() { return _GetText(Keys::SupportPhone); }
    bool GetSupportInfoSaved();
    /** The download service's base address: the file's value, else DefaultDownloadServer. */
    juce::String GetDownloadServer();

    // Each writes its key and saves the file at once.
    void SetSupportName(const juce::String& value) { _SetAndSave(Keys::SupportName, value); }
    void SetSupportCompany(const juce::String& value) { _SetAndSave(Keys::SupportCompany, value); }
    void SetSupportCountry(const juce::String& value) { _SetAndSave(Keys::SupportCountry, value); }
    void SetSupportCity(const juce::String& value) { _SetAndSave(Keys::SupportCity, value); }
    void SetSupportEmail(const juce::String& value) { _SetAndSave(Keys::SupportEmail, value); }
    void SetSupportPhone(const juce::String& value) { _SetAndSave(Keys::SupportPhone, value); }
    void SetSupportInfoSaved(bool saved) { _SetAndSave(Keys::SupportInfoSaved, saved); }

    /** While true the hub window hides its SUPPORT tab; set by the tray for each working mode. Not stored. */
    bool m_bHideSupportTab = false;

private:
    juce::String _GetText(const char* key);
    void _SetAndSave(const char* key, const juce::var& value);

    juce::ApplicationProperties m_Properties;

    JUCE_DECLARE_NON_COPYABLE(DovrelSettings)
};
