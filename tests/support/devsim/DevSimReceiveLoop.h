#pragma once

// The one receive thread of a devsim process ("devsim receive"): every engine's receivers and TCP servers
// wait here together, so that hundreds of devices do not keep hundreds of threads waking up. Engines that
// use it are destroyed before it.

#include "protocol/CNMSocketLoop.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace devsim
{
class ReceiveLoop : public CNM::SocketLoop
{
public:
    ReceiveLoop();
    ~ReceiveLoop() override;

    ReceiveLoop(const ReceiveLoop&) = delete;
    ReceiveLoop& operator=(const ReceiveLoop&) = delete;

    /** Starts the thread; false when the wait could not be set up. */
    bool Start();

    bool Add(Client& client) override;
    void Remove(Client& client) override;

private:
    void Run();

    int m_Epoll = -1;
    int m_WakeFd = -1; // an eventfd that ends the wait at the stop
    std::mutex m_Lock; // guards m_Clients and m_pCurrent
    std::condition_variable m_Done;
    std::map<Client*, int> m_Clients; // with the handle each was added with
    Client* m_pCurrent = nullptr;     // the client being read now
    std::atomic<bool> m_Stop { false };
    std::thread m_Thread;
};
} // namespace devsim
