// The setup program: the process entry creates the application object.
#include "setup/app/CalvetApplication.h"

START_JUCE_APPLICATION(CalvetApplication)
