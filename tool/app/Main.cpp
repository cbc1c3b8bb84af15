// Tarvik, the configuration tool: the process entry creates the application object and runs the tool's loop.
#include "tool/app/ProgramLoop.h"
#include "tool/app/TarvikApplication.h"

namespace
{
juce::JUCEApplicationBase* CreateTarvik()
{
    return new TarvikApplication();
}
} // namespace

int main(int argc, char* argv[])
{
    return RunProgram(&CreateTarvik, argc, argv);
}
