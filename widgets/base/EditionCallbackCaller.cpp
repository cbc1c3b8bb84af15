#include "widgets/base/EditionCallbackCaller.h"

EditionCallbackCaller::EditionCallbackCaller() : ThrottledUpdater("EditionCallbackCaller", TTS_20ms) {}

EditionCallbackCaller::~EditionCallbackCaller()
{
    // A pending report must not reach a callback that is going away.
    m_Callback = nullptr;
    _SetClosing();
}

void EditionCallbackCaller::HandleThrottleUpdater()
{
    if (m_Callback != nullptr)
        m_Callback->OnChange(m_Source);
}
