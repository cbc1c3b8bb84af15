#pragma once

#include "protocol/CNMString.h"

namespace CNM
{

class BaseMsg;

/** The reply path of one received message (UDP) or of one connection (TCP). */
class BaseSession
{
public:
    enum Kind
    {
        kTCP = 0,
        kUDP = 1
    };

    explicit BaseSession(int kind) : m_Kind(kind) {}
    virtual ~BaseSession() = default;

    virtual void Stop() = 0;
    virtual String GetDescription() = 0;
    virtual String GetHostName() = 0;
    virtual bool Send(BaseMsg* msg) = 0;

    const int m_Kind;
    bool m_ControlAccess = false;
};

} // namespace CNM
