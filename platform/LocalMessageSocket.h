#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace platform
{

/** The folder where this user's programs meet through local sockets: the session's runtime folder when it is
    a folder of this user that nobody else may enter; otherwise "<temporary folder>/<fallbackName>-<user id>",
    created for this user alone and refused when someone else holds that name. Empty when neither is usable.
    The name must be found again by every start, so it cannot be a randomly named private folder. */
std::string UserRuntimeFolder(const std::string& fallbackName);

/** Receives short messages on a local stream socket of the current user: one message per connection, read up
    to a size cap and only from a peer running as the same user; an empty one is ignored. Connections are read
    side by side, each within a short deadline, so that idle ones cannot hold up a real one; a message is
    delivered only when its sender still takes the answer. The socket is owner-only; a socket left by a
    crashed server is recognised (nobody answers on it) and replaced. Messages arrive on the server's own
    thread "LocalMessageServer"; Stop (or the destructor) ends it. */
class LocalMessageServer
{
public:
    using Callback = std::function<void(const std::string& message)>;

    LocalMessageServer();
    ~LocalMessageServer();

    /** Listens at path. False when a live server already answers there, the path is too long or the socket
        cannot be made. Longer messages than maxMessageSize bytes are dropped whole. */
    bool Start(const std::string& path, std::size_t maxMessageSize, Callback callback);

    /** Stops the thread and removes the socket file when it is still ours. */
    void Stop();

    bool IsRunning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;

    LocalMessageServer(const LocalMessageServer&) = delete;
    LocalMessageServer& operator=(const LocalMessageServer&) = delete;
};

/** Sends one message to the server at path and waits until it has read it; false when no server of the
    current user answers there within timeoutMs. */
bool SendLocalMessage(const std::string& path, const std::string& message, int timeoutMs);

} // namespace platform
