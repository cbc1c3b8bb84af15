// Fuzz entry for the message decoder. Byte 0 selects what the rest is:
//   even: one coded message; odd: a received datagram of records.
// A message that decodes must code again, and its coding must decode again.

#include "protocol/CNMBaseMsg.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMsgDiscovery.h"

#include <cstdlib>
#include <memory>

using namespace CNM;

namespace
{
void FuzzMessage(const uint8_t* data, size_t size)
{
    MemoryBlock block;
    if (! block.append(data, (int32_t) size))
        return;
    int32_t position = 0;
    std::unique_ptr<BaseMsg> msg(MessageFactory::Deserialize(block, position, (int32_t) size));
    if (position < 0 || position > (int32_t) size)
        abort();
    if (msg == nullptr)
        return;

    // Received descriptors view the input; the discovery coder reads them only from a send list.
    if (auto* d = dynamic_cast<MsgDiscovery*>(msg.get()))
        for (auto& r : d->m_ReceivedDescriptors)
            if (r.GetLength() < 0 || r.GetBytes() < block.getData()
                || r.GetBytes() + r.GetLength() > block.getData() + block.getSize())
                abort();

    if (! msg->Serialize(7))
        abort();
    int32_t again = 28;
    const int32_t length = msg->GetCodedSize() - 28;
    std::unique_ptr<BaseMsg> second(MessageFactory::Deserialize(msg->GetCodedBlock(), again, length));
    if (second == nullptr || second->GetType() != msg->GetType())
        abort();
}

void FuzzDatagram(const uint8_t* data, size_t size)
{
    MemoryBlock block;
    if (size > 2048 || ! block.append(data, (int32_t) size))
        return;
    InstanceID own;
    own.m_Bytes[0] = 0xEE;
    Framing::SplitDatagram(
        block, own, nullptr, [](const char*) {},
        [&](BaseMsg* msg, const InstanceID& sender, uint32_t) {
            if (sender == own || (! msg->m_Target.isNull() && msg->m_Target != own))
                abort();
        });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    if ((data[0] & 1) == 0)
        FuzzMessage(data + 1, size - 1);
    else
        FuzzDatagram(data + 1, size - 1);
    return 0;
}
