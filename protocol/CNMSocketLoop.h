#pragma once

namespace CNM
{

/** One wait for many sockets: an owner that runs many engines in one process (the device simulator) hands
    each engine a loop, and their receivers and TCP servers then read on the loop's thread instead of a
    thread each. Any thread adds and removes clients. */
class SocketLoop
{
public:
    /** A socket with its reader. */
    class Client
    {
    public:
        virtual ~Client() = default;
        virtual int GetLoopHandle() const = 0;
        /** On the loop's thread, when the socket can be read: takes what is there without blocking. */
        virtual void OnReadable() = 0;
    };

    virtual ~SocketLoop() = default;

    /** False when the socket cannot be waited on. */
    virtual bool Add(Client& client) = 0;
    /** Returns once no OnReadable of the client runs or can follow (at once on the loop's own thread). */
    virtual void Remove(Client& client) = 0;
};

} // namespace CNM
