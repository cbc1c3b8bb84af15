/*
 * Codes and reads the fields extension messages share: version, tag and kind, in that order, with
 * the extension's own payload behind them.
 */
#include "protocol/CNMBaseApplicationExtensionMsg.h"

namespace CNM
{

bool BaseApplicationExtensionMsg::OnSerialize()
{
    if (! (m_Writer.AppendU16(kPayloadVersion) && m_Writer.AppendString(m_Tag) && m_Writer.AppendU32(m_Kind)))
        return false;
    SerializePayload(m_Writer);
    return true;
}

bool BaseApplicationExtensionMsg::OnDeserialize()
{
    (void) m_Reader.PopU16();
    if (! m_Reader.PopString(m_Tag))
        return false;
    m_Kind = m_Reader.PopU32();
    return true;
}

} // namespace CNM
