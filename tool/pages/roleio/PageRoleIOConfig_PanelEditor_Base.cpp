#include "tool/pages/roleio/PageRoleIOConfig_PanelEditor_Base.h"

bool PageRoleIOConfig_PanelEditor_Base::CanBeDeactivated(juce::String&)
{
    return true;
}
