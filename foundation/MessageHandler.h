#pragma once

#include <initializer_list>

class MessageBaseClass;

/** Receiver of bus messages: names the type ids it wants at construction and gets them in OnMessage, on the
    message thread, until it is destroyed. Construct and destroy handlers on the message thread only. */
class MessageHandler
{
public:
    explicit MessageHandler(std::initializer_list<int> typeIds);
    virtual ~MessageHandler();

    /** A message of one of the registered ids; it is deleted after every handler has seen it. */
    virtual void OnMessage(MessageBaseClass* message);

private:
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;
};
