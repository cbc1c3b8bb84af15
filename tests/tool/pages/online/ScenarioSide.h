#pragma once

#include "foundation/MessageHandler.h"
#include "foundation/QuestionAsker.h"
#include "network/NetworkModelMessageTypes.h"
#include "scenarios/FirmwareUpdater.h"
#include "scenarios/NetworkModelScenarioMessages.h"

#include <functional>

namespace onlinetest
{
/** The firmware updater's boxes and chooser, recorded; every question is answered with "Cancel". */
struct UpdaterUI : FirmwareUpdater::UserInterface
{
    void ShowMessageBox(PopupInfoIconType, const juce::String& title, const juce::String& text,
                        const juce::String&) override
    {
        shown.add(title + ": " + text);
    }
    int ShowOkCancelBox(PopupInfoIconType, const juce::String& title, const juce::String& text, const juce::String&,
                        const juce::String&, int) override
    {
        shown.add(title + "? " + text);
        return 1;
    }
    void ShowChooser(PopupFirmwareFileChooser& chooser) override { shown.add("chooser " + chooser.m_ModelName); }
    juce::StringArray shown;
};

/** The message boxes of the page, recorded; `whileOpen` runs as if the box had taken the focus. */
struct BoxAsker : QuestionAsker
{
    void ShowMessageBox(int icon, const juce::String& title, const juce::String& text, const juce::String&) override
    {
        boxes.add(juce::String(icon) + "|" + title + "|" + text);
        if (whileOpen)
            whileOpen();
    }
    int ShowOkCancelBox(int icon, const juce::String& title, const juce::String& text, const juce::String&,
                        const juce::String&, int defaultResult) override
    {
        boxes.add(juce::String(icon) + "|" + title + "|" + text);
        return defaultResult;
    }
    juce::StringArray boxes;
    std::function<void()> whileOpen;
};

/** The names of the scenarios started, from their start messages. */
struct ScenarioStarts : MessageHandler
{
    ScenarioStarts() : MessageHandler({ NetworkModelMessageTypes::OnScenarioStart }) {}
    void OnMessage(MessageBaseClass* message) override
    {
        names.add(static_cast<NetworkModelMessages_OnScenarioStart*>(message)->m_ScenarioName);
    }
    juce::StringArray names;
};
} // namespace onlinetest
