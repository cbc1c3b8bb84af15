// Dovrel, the hub: the process entry creates the application object.
#include "hub/app/DovrelApplication.h"

START_JUCE_APPLICATION(DovrelApplication)
