#include "platform/TrayPlacement.h"

namespace platform
{
// Desktop panels with a tray sit at the top on most Linux desktops, as the menu bar does.
bool TrayWindowRisesFromBottom()
{
    return false;
}
} // namespace platform
