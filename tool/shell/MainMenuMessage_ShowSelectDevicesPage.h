#pragma once

// The message is posted from the scenarios' firmware tasks too, so it lives with them.
#include "scenarios/MainMenuMessage_ShowSelectDevicesPage.h"
