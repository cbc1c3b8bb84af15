#include "platform/TrayPlacement.h"

namespace platform
{
// The notification area lies in the task bar, at the bottom by default.
bool TrayWindowRisesFromBottom()
{
    return true;
}
} // namespace platform
