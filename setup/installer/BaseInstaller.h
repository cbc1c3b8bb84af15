#pragma once

#include <juce_core/juce_core.h>

/** The setup program's worker: one installation on the thread "BaseInstaller", reported to a listener. The
    pages ask the resource, name and version operations and Prepare on the message thread, then start the
    thread, which runs RunInstall once. Deleting an installer waits until RunInstall has returned. */
class BaseInstaller : public juce::Thread
{
public:
    /** Told about the installation, on the installer's thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** progress from 0 to 1. */
        virtual void OnInstallerProgress(double progress) = 0;
        virtual void OnInstallerDone(bool success) = 0;
    };

    /** The listener is borrowed and must outlive the thread. */
    explicit BaseInstaller(Listener* listener);
    ~BaseInstaller() override;

    void run() override;
    /** Whether the payload is complete. */
    virtual bool CheckResources() = 0;
    /** Readies the installation; false when it cannot be run. */
    virtual bool Prepare() = 0;
    virtual juce::String GetProductName() = 0;
    virtual juce::String GetProductVersion() = 0;
    /** The installation itself, on the installer's thread; ends with one OnInstallerDone. */
    virtual void RunInstall() = 0;

protected:
    void _ReportProgress(double progress);
    void _ReportDone(bool success);

private:
    Listener* const m_pListener;

    JUCE_DECLARE_NON_COPYABLE(BaseInstaller)
};
