// Fuzz entry for the engine's handling of decoded messages: replies routed to a remote
// application and its parameter and resource caches, the request queue's head, file serving
// and the file download's answers. No socket is involved: the engine is never connected and
// the messages reach its dispatch as a receive thread would hand them over. The input is a list
// of steps, each a step byte and its operands:
//   0 flags lengthLow lengthHigh bytes    one coded message; flags: 1 answers the latest file
//                                         query, 2 comes from the second peer, 4 has no session,
//                                         8 arrives on a TCP connection instead of a UDP record
//   1 purpose index                       queue a download from the first peer
//   2 ticks                               the download's timer, ticks x 100 ms later
//   3 which number                        push a query for a peer onto the request queue, or pop
// Two peers are known from discovery records first. The download must never report a file
// whose bytes differ in number from its announced size. One engine serves the whole run
// (stopping its threads takes longer than a run); every input starts with fresh peers, an
// empty queue and no download.

#include "protocol/CNMEngine.h"
#include "protocol/CNMFileDownload.h"
#include "protocol/CNMFraming.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMessages.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRemoteApp.h"
#include "protocol/CNMRemoteDeviceMessageQueue.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"

#include "tests/protocol/FuzzInput.h"

#include <cstdlib>
#include <memory>

using namespace CNM;

namespace
{
/** An engine that is never connected and notes the number of its latest file query. */
class QuietEngine : public Engine
{
public:
    QuietEngine()
    {
        Identity id;
        id.InstanceName = "Controller";
        id.InstanceID.m_Bytes[0] = 0xEE;
        SetIdentity(id);
        GetRemoteApps().m_FullObjects = true;
        // The queue's head is driven by the steps; its thread would pop it at random times.
        GetRemoteApps().GetQueue().Clear();
    }
    ~QuietEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}

    bool SendToInstanceID(const InstanceID& target, BaseMsg& msg, bool forceMulticast, bool noPacing) override
    {
        if (dynamic_cast<MsgQueryFileInfo*>(&msg) != nullptr || dynamic_cast<MsgQueryFileChunk*>(&msg) != nullptr)
            lastFileQuery = msg.m_RequestNumber;
        return Engine::SendToInstanceID(target, msg, forceMulticast, noPacing);
    }

    uint32_t lastFileQuery = 0;
};

/** A TCP connection from a peer's address: answers must code as frames. */
class ConnectionSession : public BaseSession
{
public:
    explicit ConnectionSession(const char* peer) : BaseSession(kTCP), m_Peer(peer) {}
    void Stop() override {}
    String GetDescription() override { return "TCPSession " + m_Peer; }
    String GetHostName() override { return m_Peer; }
    bool Send(BaseMsg* msg) override
    {
        if (msg == nullptr || ! Framing::CodeFrame(*msg))
            abort();
        return true;
    }

private:
    String m_Peer;
};

/** The download, driven by the steps instead of its own timer thread. */
class SteppedDownload : public FileDownload
{
public:
    SteppedDownload(Engine* engine, Listener* listener) : FileDownload(engine, listener) { stopThread(5000); }
    void Tick(uint32_t nowMs) { OnTimer(nowMs); }
};

class Checks : public FileDownload::Listener, public RemoteAppListener
{
public:
    void OnFileDownloadDone(FileDownload::Task* task, bool success) override
    {
        if (success && (uint32_t) task->data.getSize() != task->fileSize)
            abort();
        if (success && task->received != task->fileSize)
            abort();
    }
    void RemoteApp_OnParameterUpdate(RemoteApp*, ReferenceCountedObjectPointer<ParameterValue> value) override
    {
        if (value == nullptr || ! value->m_Valid)
            abort();
        touched += (uint64_t) value->m_Text.length();
    }
    void RemoteApp_OnResourceUpdate(RemoteApp*, int id) override { touched += (uint32_t) id; }
    uint64_t touched = 0;
};

using Input = FuzzInput;

InstanceID Peer(int which)
{
    InstanceID id;
    id.m_Bytes[0] = (uint8_t) (0x10 + which);
    id.m_Bytes[15] = 0x42;
    return id;
}

void Discover(QuietEngine& engine, NetworkInterface& itf, int which, uint32_t sequence)
{
    MsgDiscovery record;
    record.m_Identity.InstanceID = Peer(which);
    record.m_Identity.InstanceName = which == 0 ? "First" : "Second";
    record.m_Address = IPAddress(10, 0, 0, (uint8_t) (2 + which));
    record.m_TcpPort = 10210;
    UDPSession session(itf.m_Address, &engine, nullptr, Peer(which), sequence);
    engine.OnIncomingMessage(&itf, &session, &record);
}

const uint8_t kServed[1500] = { 1, 2, 3 };
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    static NetworkInterface itf = [] {
        NetworkInterface i;
        i.m_Address = IPAddress(10, 0, 0, 1);
        i.m_Mask = IPAddress(255, 255, 255, 0);
        i.m_Network = IPAddress(10, 0, 0, 0);
        return i;
    }();
    static Checks checks;
    static QuietEngine engine;
    static SteppedDownload download(&engine, &checks);
    static const Identity ownIdentity = engine.GetIdentity();
    static uint32_t sequence = 1; // never repeats, so no record counts as a repeat
    static bool once = [] {
        engine.SetFileInfo(1, 0x10, (uint32_t) sizeof(kServed), kServed);
        engine.SetFileTransferListener(&download);
        return true;
    }();
    (void) once;

    engine.SetIdentity(ownIdentity); // a name conflict of the last input is forgotten
    Discover(engine, itf, 0, sequence++);
    Discover(engine, itf, 1, sequence++);
    ReferenceCountedObjectPointer<RemoteApp> peers[2];
    for (int i = 0; i < 2; ++i)
    {
        peers[i] = dynamic_cast<RemoteApp*>(engine.GetRemoteApps().FindDevice(Peer(i)).get());
        if (peers[i] == nullptr)
            abort();
        peers[i]->AddListener(&checks);
    }
    auto& queue = engine.GetRemoteApps().GetQueue();

    Input in { data, size };
    uint32_t now = GetMillisecondCounter();
    while (! in.Done())
    {
        switch (in.Byte() % 4)
        {
            case 0:
            {
                const uint8_t flags = in.Byte();
                const size_t length = in.Byte() | ((size_t) in.Byte() << 8);
                size_t got = 0;
                const uint8_t* bytes = in.Take(length, got);
                MemoryBlock block;
                if (got == 0 || ! block.append(bytes, (int32_t) got))
                    break;
                int32_t position = 0;
                std::unique_ptr<BaseMsg> msg(MessageFactory::Deserialize(block, position, (int32_t) got));
                if (msg == nullptr)
                    break;
                if ((flags & 1) != 0)
                {
                    if (auto* info = dynamic_cast<MsgFileInfoReply*>(msg.get()))
                        info->m_QueryRequestNumber = engine.lastFileQuery;
                    if (auto* chunk = dynamic_cast<MsgFileChunkReply*>(msg.get()))
                        chunk->m_QueryRequestNumber = engine.lastFileQuery;
                }
                UDPSession session(itf.m_Address, &engine, nullptr, Peer((flags & 2) != 0 ? 1 : 0), sequence++);
                ConnectionSession connection((flags & 2) != 0 ? "10.0.0.3" : "10.0.0.2");
                BaseSession* via = (flags & 4) != 0   ? nullptr
                                   : (flags & 8) != 0 ? (BaseSession*) &connection
                                                      : &session;
                engine.OnIncomingMessage(&itf, via, msg.get());
                break;
            }
            case 1:
            {
                const uint8_t purpose = in.Byte(), index = in.Byte();
                download.QueueTask(Peer(0), purpose, index);
                download.Tick(now);
                break;
            }
            case 2:
                now += 100u * in.Byte();
                download.Tick(now);
                break;
            default:
            {
                const uint8_t which = in.Byte(), number = in.Byte();
                if (which % 3 == 2)
                {
                    queue.Pop(false);
                    break;
                }
                auto* query = new MsgQueryGeneralPurposeString();
                query->m_RequestNumber = number;
                query->m_StringID = 0x8000001;
                queue.Push(query, peers[which % 3].get());
                break;
            }
        }
    }

    download.Clear();
    queue.Clear();
    for (auto& p : peers)
    {
        p->RemoveListener(&checks);
        engine.GetRemoteApps().Remove(p.get());
    }
    // A discovery record among the messages may have added more applications.
    while (engine.GetRemoteApps().GetCount() > 0)
        engine.GetRemoteApps().Remove(engine.GetRemoteApps().GetApp(0).get());
    return 0;
}
