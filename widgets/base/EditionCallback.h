#pragma once

#include "widgets/base/EditionCallbackSource.h"

/** Implemented by every page or editor owner that reacts to edits. An owner holds many editors and one
    callback for all of them, and tells them apart by the source pointer alone. Message thread. */
class EditionCallback
{
public:
    virtual ~EditionCallback() = default;

    /** The user committed an edit in the editor that reports this source; called once per reported edit. */
    virtual void OnChange(EditionCallbackSource* source) = 0;

    /** Called by an editor just before it opens a chooser. */
    virtual void OnPreEditing(EditionCallbackSource* source) { (void) source; }
};
