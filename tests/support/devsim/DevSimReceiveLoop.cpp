/*
 * Waits on many clients' handles with one epoll set and calls OnReadable on one client at a time
 * from a single thread. Add and Remove may come from other threads: m_Clients tells the loop which
 * pointers still count, and m_pCurrent which client is being read. Nothing is read until Start has
 * succeeded, and the destructor wakes the thread through an eventfd and joins it.
 */
#include "tests/support/devsim/DevSimReceiveLoop.h"

#include <cstdint>
#include <cstdio>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace devsim
{
ReceiveLoop::ReceiveLoop()
{
    m_Epoll = epoll_create1(EPOLL_CLOEXEC);
    m_WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

ReceiveLoop::~ReceiveLoop()
{
    // Set before the wake is written, so that the woken loop already sees the stop.
    m_Stop = true;
    if (m_WakeFd >= 0)
    {
        const uint64_t one = 1;
        if (write(m_WakeFd, &one, sizeof(one)) < 0)
            std::perror("devsim: receive loop wake");
    }
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Epoll >= 0)
        close(m_Epoll);
    if (m_WakeFd >= 0)
        close(m_WakeFd);
}

bool ReceiveLoop::Start()
{
    if (m_Epoll < 0 || m_WakeFd < 0)
        return false;
    epoll_event wake {};
    wake.events = EPOLLIN;
    wake.data.ptr = nullptr;
    if (epoll_ctl(m_Epoll, EPOLL_CTL_ADD, m_WakeFd, &wake) != 0)
        return false;
    m_Thread = std::thread([this] { Run(); });
    return true;
}

bool ReceiveLoop::Add(Client& client)
{
    const int handle = client.GetLoopHandle();
    if (handle < 0 || m_Epoll < 0)
        return false;
    // Held over both steps: an event that fires before the map entry exists waits in Run for the
    // lock instead of being dropped.
    std::lock_guard<std::mutex> l(m_Lock);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.ptr = &client;
    if (epoll_ctl(m_Epoll, EPOLL_CTL_ADD, handle, &event) != 0)
        return false;
    m_Clients[&client] = handle;
    return true;
}

void ReceiveLoop::Remove(Client& client)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    auto found = m_Clients.find(&client);
    if (found == m_Clients.end())
        return;
    epoll_event unused {};
    epoll_ctl(m_Epoll, EPOLL_CTL_DEL, found->second, &unused);
    // Once it is erased, Run can no longer pick this client, even from events it has already
    // fetched.
    m_Clients.erase(found);
    // A read under way ends before its client may go; the loop itself never waits for itself.
    if (std::this_thread::get_id() != m_Thread.get_id())
        m_Done.wait(lock, [this, &client] { return m_pCurrent != &client; });
}

void ReceiveLoop::Run()
{
    pthread_setname_np(pthread_self(), "devsim receive");
    epoll_event events[64];
    while (! m_Stop)
    {
        const int n = epoll_wait(m_Epoll, events, 64, -1);
        for (int i = 0; i < n && ! m_Stop; ++i)
        {
            auto* client = static_cast<Client*>(events[i].data.ptr);
            if (client == nullptr)
                continue; // the stop's wake
            {
                // Removed since the wait returned: the client may be gone.
                std::lock_guard<std::mutex> l(m_Lock);
                if (m_Clients.count(client) == 0)
                    continue;
                m_pCurrent = client;
            }
            // Called without the lock, so a client may add or remove clients, itself included,
            // from here.
            client->OnReadable();
            {
                std::lock_guard<std::mutex> l(m_Lock);
                m_pCurrent = nullptr;
            }
            m_Done.notify_all();
        }
    }
}
} // namespace devsim
