/*
 * Lets the user choose the device kinds of a system and their options. A ticked kind is written to
 * the document at once, while a switched option first lands in a pending copy that the rows
 * display. _ApplyPendingOptions moves that copy into the document when a kind is clicked or the
 * page is asked whether it can be left, and may first ask about deleting program inputs. Document
 * notices refresh the options the user has not switched and rebuild the kind widgets.
 */
#include "tool/pages/system/PageSelectDevices.h"

#include "foundation/ItemIdentity.h"
#include "foundation/MainMenuMessage_WorkingModeChanged.h"
#include "foundation/MessageBaseClass.h"
#include "foundation/QuestionAsker.h"
#include "tool/pages/PageIDs.h"
#include "tool/pages/look/MyLayoutManager.h"
#include "tool/pages/system/PageSelectDevices_BP.h"
#include "tool/pages/system/PageSelectDevices_SPST.h"
#include "tool/pages/system/PageSelectDevices_WMBP.h"
#include "tool/pages/system/PageSystemLayout.h"

#include <algorithm>

namespace
{
// Answers follow the order in which the buttons are passed to the question; anything but
// kAnswerDelete is treated as a cancel.
constexpr int kAnswerDelete = 0;
constexpr int kAnswerCancel = 1;
} // namespace

const char* const PageSelectDevices::InfoText = "<h1 style='text-align:center;'>Please select <b>Device Types and "
                                                "Interfaces</b> you plan to use in your system</h1>";
const char* const PageSelectDevices::QuestionTitle = "SpeakerStation option change";
const char* const PageSelectDevices::QuestionText =
    "The SpeakerStation Analog Ins are disabled, but some KORVANE Program Input still exist.\n";
const char* const PageSelectDevices::QuestionEnd = "Do you want to delete these Program Inputs?";
const char* const PageSelectDevices::DeleteButton = "Yes, delete";
const char* const PageSelectDevices::CancelButton = "No, cancel";

PageSelectDevices::PageSelectDevices()
    : PageBase(PageID_SelectDevices), MessageHandler({ MainMenuMessage_WorkingModeChanged::TypeId })
{
    m_Info.SetDocument(juce::translate(InfoText));
    addAndMakeVisible(m_WidgetList);
    addAndMakeVisible(m_Info);
    _UpdateVisibility();
}

PageSelectDevices::~PageSelectDevices() = default;

//==============================================================================
bool PageSelectDevices::GetPendingOption(int option) const
{
    // Both option groups share one number space: SpeakerStation options start at 0, wallmount
    // options at WallmountOptionBase, so the base plus 1 reads m_WallmountOptions[1]. The base
    // must not lie inside the SpeakerStation range, which is tested first. A number in neither
    // range reads as off.
    if (juce::isPositiveAndBelow(option, (int) SystemFile::NumSpeakerStationOptions))
        return m_SpeakerStationOptions[option];
    const int wallmountOption = option - PageSelectDevices_Base::WallmountOptionBase;
    if (juce::isPositiveAndBelow(wallmountOption, (int) SystemFile::NumWallmountOptions))
        return m_WallmountOptions[wallmountOption];
    return false;
}

PageSelectDevices_Base* PageSelectDevices::FindKindWidget(int deviceType) const
{
    // Widgets of another type in the list are skipped; the result is null when no widget stands
    // for that kind.
    for (auto* widget : m_WidgetList.GetWidgets())
        if (auto* kind = dynamic_cast<PageSelectDevices_Base*>(widget);
            kind != nullptr && kind->GetDeviceType() == deviceType)
            return kind;
    return nullptr;
}

void PageSelectDevices::_UpdateVisibility()
{
    m_WidgetList.RemoveAllWidgets();
    // Remembered before the field is cleared, so that the matching new widget can be selected at
    // the end.
    const int selected = m_SelectedDeviceType;
    m_SelectedDeviceType = 0;

    m_WidgetList.AddWidget(new PageSelectDevices_SPST(*this));
    m_WidgetList.AddWidget(new PageSelectDevices_BP(*this));
    m_WidgetList.AddWidget(new PageSelectDevices_WMBP(*this));
    m_WidgetList.handleUpdateNowIfNeeded(); // the widgets become children now, not after a message

    for (auto* widget : m_WidgetList.GetWidgets())
        if (auto* kind = dynamic_cast<PageSelectDevices_Base*>(widget))
            kind->Update();
    // The new widgets keep the selection of the ones they replace.
    if (auto* widget = FindKindWidget(selected))
        widget->Select();
    // Replacing widgets does not change the list's own size, so the layout is requested
    // explicitly.
    m_WidgetList.resized();
}

void PageSelectDevices::OnSystemConfigDataChange()
{
    const auto& system = GetSystemFile();
    // Switches belong to the document they were made for. Another document object drops them, so
    // they cannot be written into the wrong system.
    if (system != m_PendingDocument)
    {
        std::fill(std::begin(m_SpeakerStationOptionSwitched), std::end(m_SpeakerStationOptionSwitched), false);
        std::fill(std::begin(m_WallmountOptionSwitched), std::end(m_WallmountOptionSwitched), false);
        m_PendingDocument = system;
    }
    // A change of the document (the notice of an earlier edit, another kind ticked) keeps what the user switched.
    bool speakerStationPending = false, wallmountPending = false;
    for (int i = 0; i < SystemFile::NumSpeakerStationOptions; ++i)
    {
        // With option 2 switched by the user, a notice rereads the others and leaves option 2 at
        // the user's value. Without a document, unswitched options read as off.
        if (! m_SpeakerStationOptionSwitched[i])
            m_SpeakerStationOptions[i] = system != nullptr && system->GetSpeakerStationOption(i);
        speakerStationPending = speakerStationPending || m_SpeakerStationOptionSwitched[i];
    }
    for (int i = 0; i < SystemFile::NumWallmountOptions; ++i)
    {
        if (! m_WallmountOptionSwitched[i])
            m_WallmountOptions[i] = system != nullptr && system->GetWallmountOption(i);
        wallmountPending = wallmountPending || m_WallmountOptionSwitched[i];
    }
    // Derived again from the flags of the single options, so that each group counts as changed
    // exactly while one of its switches is pending.
    m_SpeakerStationOptionsChanged = speakerStationPending;
    m_WallmountOptionsChanged = wallmountPending;

    // Comes after the pending copies are up to date, since the rows display those.
    m_WidgetList.OnSystemConfigDataChange(system);
    m_WidgetList.setEnabled(system != nullptr && ! system->m_ControlledElsewhere);
    _UpdateVisibility();
}

void PageSelectDevices::OnPageActivated() {}

void PageSelectDevices::OnPageDeactivated() {}

void PageSelectDevices::OnMessage(MessageBaseClass* message)
{
    if (message != nullptr && message->GetTypeId() == MainMenuMessage_WorkingModeChanged::TypeId)
        _UpdateVisibility();
}

//==============================================================================
void PageSelectDevices::OnKindClicked(int deviceType, bool use)
{
    // An own reference keeps the document alive during the question and allows the comparison
    // after it.
    SystemFile::Ptr system = GetSystemFile();
    if (system == nullptr)
        return;
    juce::String unused;
    // Writes the pending options first. The answer is not used: if the user cancels, the options
    // stay pending and the kind is changed all the same.
    IsEditorPreventingContextSwitch(unused);
    // The question may have run a message loop in which another document was opened.
    if (GetSystemFile() != system)
        return;
    system->SetUsingDevice(deviceType, use);
    m_SelectedDeviceType = deviceType;
    // Looked up after the document call, because a rebuild may have replaced the widget by then.
    if (auto* widget = FindKindWidget(deviceType))
        widget->Select();
}

void PageSelectDevices::OnOptionClicked(int option, bool on)
{
    const auto& system = GetSystemFile();
    if (system == nullptr)
        return;

    bool changed = false;
    if (juce::isPositiveAndBelow(option, (int) SystemFile::NumSpeakerStationOptions))
    {
        // A click that brings no new value marks nothing. Switching on and back off leaves the
        // option marked as switched, so it is still written later, with its old value.
        if (m_SpeakerStationOptions[option] != on)
        {
            m_SpeakerStationOptions[option] = on;
            m_SpeakerStationOptionSwitched[option] = true;
            m_SpeakerStationOptionsChanged = true;
            changed = true;
        }
    }
    else
    {
        // Numbers below the base turn negative here and fail the range test, so an unknown option
        // changes nothing.
        const int wallmountOption = option - PageSelectDevices_Base::WallmountOptionBase;
        if (juce::isPositiveAndBelow(wallmountOption, (int) SystemFile::NumWallmountOptions)
            && m_WallmountOptions[wallmountOption] != on)
        {
            m_WallmountOptions[wallmountOption] = on;
            m_WallmountOptionSwitched[wallmountOption] = true;
            m_WallmountOptionsChanged = true;
            changed = true;
        }
    }
    if (changed)
        m_WidgetList.OnSystemConfigDataChange(system); // every row shows the pending copy again
    system->SetModifiedFlag(false);
}

//==============================================================================
bool PageSelectDevices::IsEditorPreventingContextSwitch(juce::String&)
{
    // Leaving is held back only when the user cancels the deletion; the text argument is left as
    // it is.
    return ! _ApplyPendingOptions();
}

bool PageSelectDevices::_ApplyPendingOptions()
{
    SystemFile::Ptr system = GetSystemFile();
    if (system == nullptr)
        return true;

    if (m_SpeakerStationOptionsChanged)
    {
        // Tests the pending value, so the question also comes when a different SpeakerStation
        // option was switched while the analog inputs are off and such program inputs exist.
        if (! m_SpeakerStationOptions[SystemFile::UseAnalogInputs])
        {
            // Collected first, because deleting while walking m_ProgramSources would shift its
            // items. The references also keep the inputs alive while the question is open.
            juce::ReferenceCountedArray<KProgramSource> ownInputs;
            juce::String list;
            for (int i = 0; i < system->m_ProgramSources.GetCount(); ++i)
                if (auto* input = system->m_ProgramSources.GetItem(i);
                    input != nullptr && input->GetProgramSourceType() == KProgramSource::TypeKorvane)
                {
                    ownInputs.add(input);
                    list << " - " << ItemIdentity::GetDisplayName(input->GetInternalName()) << "\n";
                }
            if (! ownInputs.isEmpty())
            {
                const int answer =
                    QuestionAsker::OkCancel(QuestionAsker::IconQuestion, juce::translate(QuestionTitle),
                                            juce::translate(QuestionText) + list + juce::translate(QuestionEnd),
                                            DeleteButton, CancelButton, kAnswerCancel);
                // The question runs a message loop: the page may have been handed another document meanwhile.
                if (GetSystemFile() != system)
                    return true;
                // Returning before any flag is cleared keeps the options of both groups pending,
                // so the question comes again at the next attempt.
                if (answer != kAnswerDelete)
                    return false;
                for (auto* input : ownInputs)
                    system->DeleteDataListItem(input, true);
            }
        }

        // What the page writes is what it showed; nothing is switched twice if the writing brings a notice.
        bool options[SystemFile::NumSpeakerStationOptions];
        std::copy(std::begin(m_SpeakerStationOptions), std::end(m_SpeakerStationOptions), std::begin(options));
        m_SpeakerStationOptionsChanged = false;
        std::fill(std::begin(m_SpeakerStationOptionSwitched), std::end(m_SpeakerStationOptionSwitched), false);

        // Together with the three calls below, this range decides what is stored: an option added
        // outside both would show on the page but never reach the document.
        for (int option = SystemFile::UseInterface1; option <= SystemFile::UseGPOutputs; ++option)
        {
            system->m_SpeakerStationOptions[option] = options[option];
            system->SetModifiedFlag(true);
        }
        // The document adds a connect patch only when a connect option is switched on.
        system->SetSpeakerStationOption(SystemFile::UseMorvekConnect, options[SystemFile::UseMorvekConnect]);
        system->SetSpeakerStationOption(SystemFile::UseWirelessApp, options[SystemFile::UseWirelessApp]);
        system->SetSpeakerStationOption(SystemFile::UseMorvekConnect2, options[SystemFile::UseMorvekConnect2]);
    }

    if (m_WallmountOptionsChanged)
    {
        m_WallmountOptionsChanged = false;
        std::fill(std::begin(m_WallmountOptionSwitched), std::end(m_WallmountOptionSwitched), false);
        for (int option = 0; option < SystemFile::NumWallmountOptions; ++option)
        {
            system->m_WallmountOptions[option] = m_WallmountOptions[option];
            system->SetModifiedFlag(true);
        }
    }
    return true;
}

//==============================================================================
int PageSelectDevices::_GetSectionColumnWidth() const
{
    // The page start is used only when it exceeds the margin, so that OnResized has a positive
    // width left after subtracting it. Another kind of layout manager, or none, leads to the
    // fallback width.
    if (auto* layout = dynamic_cast<MyLayoutManager*>(KLayoutManager::GetDefault()))
        if (layout->m_PageStart > PageSystemLayout::ColumnMargin)
            return layout->m_PageStart;
    return PageSystemLayout::FallbackColumnWidth;
}

void PageSelectDevices::OnResized(juce::Rectangle<int> r)
{
    const int listWidth = juce::jmax(0, _GetSectionColumnWidth() - PageSystemLayout::ColumnMargin);
    m_WidgetList.setBounds(r.getX(), r.getY(), listWidth, r.getHeight());
    const int right = m_WidgetList.getRight();
    // The info text takes 60 percent of the space right of the list and is centred in it. With an
    // area starting at 0, 1000 wide, and a list of 300, it is 420 wide and starts at 300 + 280 / 2
    // = 440, leaving 140 on either side.
    const int w = (int) ((r.getWidth() - right) * 0.6);
    m_Info.setBounds(right + (r.getWidth() - listWidth - w) / 2, r.getY(), juce::jmax(0, w), r.getHeight());
}
