/*
 * Checks the message channel between processes of one user: a server listens on a named pipe made
 * from a path, and each client connection hands it one message. The fixture gives every test its
 * own path and gathers what the server's callback delivers; a test sends, then waits in Received
 * for the number it expects. ConnectIdle speaks to the pipe directly to leave messages unfinished.
 * The last tests check the per-user folder in which such a path lies, since two starts meet only
 * if both arrive at the same spelling.
 */
#include "platform/LocalMessageSocket.h"
#include "platform/windows/WideText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include <windows.h>

namespace
{
/** A server at a path of this test's own (the pipe's name is made from it) that collects what it receives. */
class LocalMessageSocketTest : public ::testing::Test
{
protected:
    // Process id and test name keep the path apart from those of other tests and of test programs
    // running at the same time.
    LocalMessageSocketTest()
        : m_Path(platform::UserRuntimeFolder("tarvik-test") + "\\socket-" + std::to_string(GetCurrentProcessId()) + "-"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name())
    {
    }

    // The callback uses the fixture's members, so a server must end before the fixture does; the
    // tests keep theirs as local variables for that.
    bool StartServer(platform::LocalMessageServer& server, std::size_t cap = 64)
    {
        return server.Start(m_Path, cap, [this](const std::string& message) {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Received.push_back(message);
            m_Arrived.notify_all();
        });
    }

    // Waits up to 5 s for that many messages since the test began, then returns all there are,
    // even if too few or too many, so that the comparison shows the difference.
    std::vector<std::string> Received(std::size_t expected)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_Received.size() >= expected; });
        return m_Received;
    }

    /** A raw client of the pipe that sends part of a message and then nothing. */
    HANDLE ConnectIdle(const std::string& part) const
    {
        std::wstring name = L"\\\\.\\pipe\\" + platform::Widen(m_Path);
        // A pipe name may hold no backslash after its prefix, which is 9 characters long: C:\a
        // becomes \\.\pipe\C:/a. This has to match the name that the server makes from the path.
        for (std::size_t i = 9; i < name.size(); ++i)
            if (name[i] == L'\\')
                name[i] = L'/';
        HANDLE pipe = INVALID_HANDLE_VALUE;
        // Busy means that every instance of the pipe is taken. After a wait the open is tried
        // again, since another client may have been quicker; any other error ends the loop.
        do
            pipe = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        while (pipe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY && WaitNamedPipeW(name.c_str(), 2000));
        if (pipe == INVALID_HANDLE_VALUE)
            return pipe;
        DWORD written = 0;
        WriteFile(pipe, part.data(), static_cast<DWORD>(part.size()), &written, nullptr);
        return pipe;
    }

    const std::string m_Path;
    std::mutex m_Lock;
    std::condition_variable m_Arrived;
    std::vector<std::string> m_Received;
};

TEST_F(LocalMessageSocketTest, EachConnectionDeliversOneMessage)
{
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server));
    EXPECT_TRUE(server.IsRunning());

    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "C:\\Users\\a\nfirst.rlns", 2000));
    // The length is given (4 + 1 + 4 = 9) because a plain literal would end at the zero byte.
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, std::string("with\0zero", 9), 2000));
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_TRUE(platform::SendLocalMessage(m_Path,
                                           "Gr\xc3\xbc\xc3\x9f"
                                           "e",
                                           2000));
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, "", 2000)) << "an empty message is a probe, not delivered";
    const auto received = Received(3);
    EXPECT_EQ(received, std::vector<std::string>({ "C:\\Users\\a\nfirst.rlns", std::string("with\0zero", 9),
                                                   "Gr\xc3\xbc\xc3\x9f"
                                                   "e" }));

    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, "late", 500)) << "the pipe goes with the server";
}

TEST_F(LocalMessageSocketTest, AMessageAboveTheCapIsDroppedAndTheSenderToldSo)
{
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server, 16));
    // The cap itself is still allowed: 16 bytes pass, 17 do not.
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, std::string(16, 'a'), 2000));
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, std::string(17, 'b'), 2000));
    EXPECT_FALSE(platform::SendLocalMessage(m_Path, std::string(100000, 'c'), 2000));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "after", 2000)) << "the server goes on after a refusal";
    EXPECT_EQ(Received(2), std::vector<std::string>({ std::string(16, 'a'), "after" }));
}

TEST_F(LocalMessageSocketTest, ALiveServerKeepsItsNameAndItIsFreeAgainAfterIt)
{
    {
        platform::LocalMessageServer first;
        ASSERT_TRUE(StartServer(first));
        platform::LocalMessageServer second;
        EXPECT_FALSE(StartServer(second)) << "a second server must not take over a live one";
        EXPECT_TRUE(platform::SendLocalMessage(m_Path, "to the first", 2000));
        // Waits for the delivery before the block ends and takes the first server with it.
        EXPECT_EQ(Received(1).size(), 1u);
    }
    platform::LocalMessageServer restarted;
    ASSERT_TRUE(StartServer(restarted));
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "to the new one", 2000));
    // The list still holds the first server's message, so the new one is the second and last.
    EXPECT_EQ(Received(2).back(), "to the new one");

    platform::LocalMessageServer tooLong;
    // Windows limits a pipe name to 256 characters, so this start must fail; the callback is never
    // needed.
    EXPECT_FALSE(tooLong.Start(std::string(300, 'x'), 16, nullptr));
}

TEST_F(LocalMessageSocketTest, IdleConnectionsNeitherHoldUpARealStartNorDeliverLater)
{
    platform::LocalMessageServer server;
    ASSERT_TRUE(StartServer(server));
    std::vector<HANDLE> idle;
    for (int i = 0; i < 9; ++i)
    {
        // A length of 100 bytes, then only a few of them.
        idle.push_back(ConnectIdle(std::string("\x64\0\0\0", 4) + "stale " + std::to_string(i)));
        ASSERT_NE(idle.back(), INVALID_HANDLE_VALUE);
    }
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "real", 1000));

    // The server drops each idle connection at its deadline (the client then sees the end) without an answer ...
    for (const HANDLE pipe : idle)
    {
        char byte = 0;
        DWORD got = 0;
        // The read blocks until the server closes its end, so the loop also waits for every
        // deadline to pass.
        EXPECT_FALSE(ReadFile(pipe, &byte, 1, &got, nullptr)) << "dropped without an answer";
    }
    // ... and what their senders add afterwards never arrives.
    for (const HANDLE pipe : idle)
    {
        DWORD written = 0;
        // 100 bytes are more than the 93 owed and would complete the message if the server still
        // listened.
        WriteFile(pipe, std::string(100, 'r').data(), 100, &written, nullptr);
        CloseHandle(pipe);
    }
    EXPECT_TRUE(platform::SendLocalMessage(m_Path, "after", 2000));
    // "after" was sent last; a stale message delivered before it would show up in this list.
    EXPECT_EQ(Received(2), std::vector<std::string>({ "real", "after" }));
}

TEST(UserRuntimeFolderTest, TheSameFolderOfTheUserAtEveryStartAndAFileInItsPlaceIsRefused)
{
    const auto folder = platform::UserRuntimeFolder("tarvik-runtime-test");
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::u8path(folder)));
    EXPECT_EQ(platform::UserRuntimeFolder("tarvik-runtime-test"), folder);
    // Removes a folder only when it is empty, which holds as nothing was put into it.
    std::filesystem::remove(std::filesystem::u8path(folder));

    // A file that holds the name is no folder to meet in.
    const auto planted = platform::UserRuntimeFolder("tarvik-runtime-planted");
    // The first call is made just to learn the path; its folder then gives way to a file of the
    // same name.
    ASSERT_FALSE(planted.empty());
    std::filesystem::remove(std::filesystem::u8path(planted));
    {
        // CREATE_NEW fails if the name still exists, so this also proves that the folder was gone.
        const HANDLE file = CreateFileW(platform::Widen(planted).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    EXPECT_EQ(platform::UserRuntimeFolder("tarvik-runtime-planted"), "");
    std::filesystem::remove(std::filesystem::u8path(planted));
}

// The temporary folder may reach a start in its short (8.3) form: that start must still meet the others.
TEST(UserRuntimeFolderTest, AShortSpellingOfTheTemporaryFolderMeetsTheSameFolder)
{
    const auto folder = platform::UserRuntimeFolder("tarvik-runtime-spelling");
    ASSERT_FALSE(folder.empty());
    // Longer than eight characters and with spaces, so its short form, where the volume keeps one,
    // has to differ.
    const auto temporary = std::filesystem::u8path(folder).parent_path() / "Temporary Spelling Folder";
    std::filesystem::create_directories(temporary);
    wchar_t shortName[MAX_PATH + 1] = {};
    const DWORD length = GetShortPathNameW(temporary.wstring().c_str(), shortName, MAX_PATH + 1);
    ASSERT_GT(length, 0u);
    ASSERT_NE(std::wstring(shortName, length), temporary.wstring()) << "no short name to try";

    // Windows looks at TMP before TEMP when it picks the temporary folder, so both are set. This
    // changes the whole test process until the values are put back.
    const auto inTemporary = [](const std::wstring& path) {
        SetEnvironmentVariableW(L"TMP", path.c_str());
        SetEnvironmentVariableW(L"TEMP", path.c_str());
        return platform::UserRuntimeFolder("tarvik-runtime-spelling");
    };
    wchar_t previousTmp[MAX_PATH + 1] = {}, previousTemp[MAX_PATH + 1] = {};
    GetEnvironmentVariableW(L"TMP", previousTmp, MAX_PATH + 1);
    GetEnvironmentVariableW(L"TEMP", previousTemp, MAX_PATH + 1);
    const auto spelledOut = inTemporary(temporary.wstring());
    const auto shortened = inTemporary(std::wstring(shortName, length));
    SetEnvironmentVariableW(L"TMP", previousTmp);
    SetEnvironmentVariableW(L"TEMP", previousTemp);

    EXPECT_FALSE(spelledOut.empty());
    // Compared as text, because the pipe's name is made from the path: two spellings of one folder
    // would be two meeting places.
    EXPECT_EQ(shortened, spelledOut);
    // The inner folder goes first, as its parent can be removed only once empty.
    std::filesystem::remove(std::filesystem::u8path(spelledOut));
    std::filesystem::remove(temporary);
    std::filesystem::remove(std::filesystem::u8path(folder));
}
} // namespace
