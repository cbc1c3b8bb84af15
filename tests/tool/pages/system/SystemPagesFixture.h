#pragma once

#include "document/SystemFileMessages.h"
#include "foundation/SharedTimer.h"
#include "tests/tool/header/ShellFixture.h"
#include "tool/pages/PageBase.h"

#include <gtest/gtest.h>

namespace systempagestest
{
/** One of the system pages, laid out as in a main window 1400 pixels wide, shown with a document the test
    shapes; the document's change notices reach the page the way the shell passes them on. */
template <class Page>
class SystemPageTest : public shelltest::ShellTest, public MessageHandler
{
protected:
    explicit SystemPageTest(WorkingMode mode = WM_HardProduction)
        : shelltest::ShellTest(mode),
          MessageHandler({ SystemFileMessage_OnChange::TypeId, SystemFileMessage_OnLoadOrNewFile::TypeId })
    {
        QuestionAsker::SetInstance(&m_Asker);
        LayOut(1400, 900);
        m_Page = std::make_unique<Page>();
        m_Page->setBounds(0, 0, 1400, 850);
    }

    ~SystemPageTest() override
    {
        QuestionAsker::SetInstance(nullptr);
        m_Page.reset();
    }

    void OnMessage(MessageBaseClass*) override
    {
        ++m_Notices;
        if (m_Page == nullptr || ! m_Page->IsActive())
            return;
        m_Page->OnSystemConfigDataChange();
        m_Page->resized();
    }

    /** What the shell does when it shows the page with a document. */
    void Show(SystemFile::Ptr system)
    {
        m_Page->SetSystemFile(system);
        m_Page->SetActive(true);
        m_Page->OnSystemConfigDataChange();
        m_Page->OnPageActivated();
        m_Page->resized();
    }

    /** Runs the message loop until the document's pending change notice has arrived (and reached the page, when
        it is shown). */
    void Settle()
    {
        const int before = m_Notices;
        m_Loop.RunUntil([&] { return m_Notices > before; }, 3000);
        m_Loop.RunFor(60); // a second notice of the same change, throttled
    }

    /** A new document in which only the given device kinds are used and no option is set. */
    static SystemFile::Ptr MakeDocument(std::initializer_list<int> deviceTypes)
    {
        SystemFile::Ptr system = new SystemFile();
        system->SetUsingDevice(DeviceType_Beltpack, false);
        for (int deviceType : deviceTypes)
            system->SetUsingDevice(deviceType, true);
        // A new document starts with the general options on: these documents start from none.
        for (auto& option : system->m_SpeakerStationOptions)
            option = false;
        for (auto& option : system->m_WallmountOptions)
            option = false;
        system->ClearModifiedFlag();
        return system;
    }

    shelltest::Asker m_Asker;
    std::unique_ptr<Page> m_Page;
    int m_Notices = 0;

private:
    /** The running tool always has a shared timer armed; with none, the timer thread sleeps up to a second
        between passes and every throttled change notice would wait that long. */
    struct Pace : SharedTimer
    {
        Pace() : SharedTimer("SystemPageTest::Pace") { startTimeLoop(20); }
        void sharedTimerCallback() override {}
    } m_Pace;
};
} // namespace systempagestest
