/*
 * Ties a handler's registration with the bus to its lifetime.
 */
#include "foundation/MessageHandler.h"

#include "foundation/MessageQueue.h"

MessageHandler::MessageHandler(std::initializer_list<int> typeIds)
{
    MessageQueue::_RegisterHandler(this, typeIds);
}

MessageHandler::~MessageHandler()
{
    // Also clears it from dispatches under way, so a handler may be destroyed during OnMessage.
    MessageQueue::_UnregisterHandler(this);
}

void MessageHandler::OnMessage(MessageBaseClass*) {}
