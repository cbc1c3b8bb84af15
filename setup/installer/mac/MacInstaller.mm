#include "setup/installer/mac/MacInstaller.h"

#include "foundation/NSLogger.h"
#include "platform/Processes.h"

#import <Foundation/Foundation.h>
#include <Security/Authorization.h>
#include <Security/AuthorizationTags.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const char* const kSource = "Installer";
constexpr int kStopGraceMs = 10000;
constexpr int kPollMs = 10;

juce::String ExecutableOf(const juce::File& bundle)
{
    NSBundle* b = [NSBundle bundleWithPath:juce::juceStringToNS(bundle.getFullPathName())];
    return b != nil && b.executablePath != nil ? juce::nsStringToJuce(b.executablePath) : juce::String();
}
} // namespace

MacInstaller::MacInstaller(Listener* listener)
    : BaseInstaller(listener),
      m_PayloadFolder(juce::File::getSpecialLocation(juce::File::currentApplicationFile)
                          .getChildFile("Contents/Resources/Payload"))
{
}

MacInstaller::~MacInstaller()
{
    waitForThreadToExit(-1);
}

bool MacInstaller::CheckResources()
{
    return m_PayloadFolder.getChildFile(MacInstallPlan::ToolBundleName).exists()
           && m_PayloadFolder.getChildFile(MacInstallPlan::HubBundleName).exists()
           && m_PayloadFolder.getChildFile(MacInstallPlan::LaunchAgentName).existsAsFile();
}

bool MacInstaller::Prepare()
{
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    if (! home.isDirectory())
        return false;
    m_Plan = MacInstallPlan::Gather(m_PayloadFolder, home, (int) getuid());
    m_Script = MacInstallScript::Build(m_Plan);
    NSLogger::Write(NSLogger::LevelInfo, "Script:\n" + m_Script, {}, {});
    return true;
}

juce::String MacInstaller::GetProductName()
{
    return "Tarvik";
}

juce::String MacInstaller::GetProductVersion()
{
    NSBundle* bundle =
        [NSBundle bundleWithPath:juce::juceStringToNS(m_PayloadFolder.getChildFile(MacInstallPlan::ToolBundleName)
                                                    .getFullPathName())];
    if (bundle == nil)
        return {};
    id version = [[bundle infoDictionary] objectForKey:@"CFBundleShortVersionString"];
    return [version isKindOfClass:[NSString class]] ? juce::nsStringToJuce(version) : juce::String();
}

void MacInstaller::RunInstall()
{
    _ReportProgress(0.5);
    juce::Thread::sleep(100);

    // Only this user's processes of the installed programs, asked first; others of the same name run on.
    for (const auto& bundle : { m_Plan.InstalledTool(), m_Plan.InstalledHub() })
        if (const auto executable = ExecutableOf(bundle); executable.isNotEmpty())
            platform::EndProcessesOfProgramForCurrentUser(executable.toStdString(), kStopGraceMs);

    int exitStatus = -1;
    const auto outcome = _RunElevated(exitStatus);
    NSLogger::Write(NSLogger::LevelInfo, kSource,
                    "Elevated preupgrade " + juce::String((int) outcome)
                        + " (0: success, 1:failed, 2: cancelled, 3: nopermissions)",
                    "exit status " + juce::String(exitStatus));

    _ReportProgress(1.0);
    juce::Thread::sleep(100);
    _ReportDone(outcome == OutcomeSuccess && exitStatus == 0);
}

MacInstaller::Outcome MacInstaller::_RunElevated(int& exitStatus)
{
    AuthorizationRef authorization = nullptr;
    if (AuthorizationCreate(nullptr, kAuthorizationEmptyEnvironment, kAuthorizationFlagDefaults, &authorization)
        != errAuthorizationSuccess)
        return OutcomeFailed;

    const char* const tool = "/bin/sh";
    AuthorizationItem item = { kAuthorizationRightExecute, strlen(tool), (void*) tool, 0 };
    AuthorizationRights rights = { 1, &item };
    const AuthorizationFlags flags = kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights
                                     | kAuthorizationFlagPreAuthorize;
    const OSStatus copied = AuthorizationCopyRights(authorization, &rights, nullptr, flags, nullptr);
    if (copied != errAuthorizationSuccess)
    {
        AuthorizationFree(authorization, kAuthorizationFlagDefaults);
        return copied == errAuthorizationCanceled ? OutcomeCancelled
               : copied == errAuthorizationDenied ? OutcomeNoPermissions
                                                  : OutcomeFailed;
    }

    // The script goes to the shell's standard input: no file of the user's is run as root.
    char* arguments[] = { (char*) "-s", nullptr };
    FILE* pipe = nullptr;
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
    const OSStatus started =
        AuthorizationExecuteWithPrivileges(authorization, tool, kAuthorizationFlagDefaults, arguments, &pipe);
#pragma clang diagnostic pop
    if (started != errAuthorizationSuccess || pipe == nullptr)
    {
        AuthorizationFree(authorization, kAuthorizationFlagDefaults);
        return started == errAuthorizationCanceled ? OutcomeCancelled
               : started == errAuthorizationDenied ? OutcomeNoPermissions
                                                   : OutcomeFailed;
    }
    const int fd = fileno(pipe);
    const pid_t child = fcntl(fd, F_GETOWN, 0);
    AuthorizationFree(authorization, kAuthorizationFlagDefaults);

    const auto text = m_Script.toStdString();
    const bool written = fwrite(text.data(), 1, text.size(), pipe) == text.size() && fflush(pipe) == 0;
    // End of input lets the shell finish; the pipe is a socket, so its reading half stays open.
    shutdown(fd, SHUT_WR);
    char sink[512];
    while (read(fd, sink, sizeof sink) > 0)
    {
    }

    int status = 0;
    for (;;)
    {
        const pid_t ended = child > 0 ? waitpid(child, &status, WNOHANG) : -1;
        if (ended != 0)
            break;
        juce::Thread::sleep(kPollMs);
    }
    fclose(pipe);
    exitStatus = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return written ? OutcomeSuccess : OutcomeFailed;
}
