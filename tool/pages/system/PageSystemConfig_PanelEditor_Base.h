#pragma once

#include "document/SystemFile.h"
#include "tool/pages/PanelEditorBase.h"

/** A hosted editor of the system configuration page's editor frame: besides the hosting contract it keeps its
    own document, which the frame hands it after every document change so that it shows the stored state.
    Message thread. */
class PageSystemConfig_PanelEditor_Base : public PanelEditorBase
{
public:
    ~PageSystemConfig_PanelEditor_Base() override = default;

    /** Keeps the document and shows its item's stored state again (shown or not). */
    virtual void OnSystemConfigDataChange(SystemFile::Ptr system) = 0;
};
