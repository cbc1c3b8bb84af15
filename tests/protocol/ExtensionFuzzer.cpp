// Fuzz entry for what peers feed the protocol extensions: the descriptors of their discovery
// records and the take-control claim. The input is a list of steps, each a step byte and its
// operands:
//   0 sender system count {name length bytes}...   a discovery record with up to 3 descriptors
//   1 sender tag kind length bytes                  an extension message (the take-control claim)
//   2 ticks                                         the extensions' timer, ticks x 20 ms later
//   3 sender                                        the sender is lost
// Records and messages are coded and decoded again, so the extensions read exactly what a
// receiver decodes. No socket is involved. One engine serves the whole run (stopping its
// threads takes longer than a run) and learns the senders of each input's records, which it
// forgets afterwards; the extensions are new for every input and are handed each record and
// message in the order the engine's dispatch uses.

#include "protocol/CNMEngine.h"
#include "protocol/CNMMessageFactory.h"
#include "protocol/CNMMonitoringExtension.h"
#include "protocol/CNMMsgDiscovery.h"
#include "protocol/CNMRLNExtension.h"
#include "protocol/CNMSystemControllerElectionExtension.h"
#include "protocol/CNMTime.h"
#include "protocol/CNMUDPSession.h"

#include "tests/protocol/FuzzInput.h"

#include <cstdlib>
#include <memory>

using namespace CNM;

namespace
{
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
        // Nothing is queued here; the queue's thread would only add noise to every run.
        GetRemoteApps().GetQueue().Clear();
        ownIdentity = id;
    }
    ~QuietEngine() override { Shutdown(); }
    void OnConnect() override {}
    void OnDisconnect() override {}
    Identity ownIdentity;
};

class Counter : public RLNExtension::Listener, public SystemControllerElectionExtension::Listener
{
public:
    void OnRLNUsedPartylineChange(uint32_t, uint32_t) override { ++events; }
    void OnRLNKillPartyline(uint32_t) override { ++events; }
    void SystemControllerElectionExtension_OnTakeControl(const String& a, const String& b) override
    {
        events += a.length() + b.length();
    }
    int events = 0;
};

/** An extension message whose payload is the fuzzer's bytes. */
class RawExtensionMsg : public BaseApplicationExtensionMsg
{
public:
    RawExtensionMsg(const String& tag, uint32_t kind, const uint8_t* bytes, int32_t length)
        : BaseApplicationExtensionMsg(tag, kind), m_Bytes(bytes), m_Length(length)
    {
    }

protected:
    bool SerializePayload(Serializer& writer) override { return writer.AppendRaw(m_Bytes, m_Length); }

private:
    const uint8_t* m_Bytes;
    int32_t m_Length;
};

using Input = FuzzInput;

InstanceID Sender(uint8_t selector)
{
    InstanceID id;
    id.m_Bytes[0] = (uint8_t) (1 + selector % 4);
    id.m_Bytes[15] = 0x42;
    return id;
}

const char* const kNames[] = { "RLNEXT", "SCEEXT", "MONEXT", "OTHER" };

/** Codes the message behind a record header and decodes it again, as a receiver would. */
std::unique_ptr<BaseMsg> Received(BaseMsg& msg)
{
    if (! msg.Serialize(7))
        return nullptr;
    int32_t position = 28;
    return std::unique_ptr<BaseMsg>(
        MessageFactory::Deserialize(msg.GetCodedBlock(), position, msg.GetCodedSize() - 28));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    static NetworkInterface itf = [] {
        NetworkInterface i;
        i.m_Address = IPAddress(10, 0, 0, 1);
        i.m_Mask = IPAddress(255, 255, 255, 0);
        i.m_Network = IPAddress(10, 0, 0, 0);
        return i;
    }();
    static QuietEngine engine;
    static uint32_t sequence = 1; // never repeats, so no record counts as a repeat
    engine.SetIdentity(engine.ownIdentity);

    Counter counter;
    RLNExtension rln;
    SystemControllerElectionExtension scee;
    MonitoringExtension mon;
    EngineApplicationExtension* const extensions[] = { &rln, &scee, &mon };
    for (auto* e : extensions)
    {
        e->m_pEngine = &engine;
        e->OnRegistered();
    }
    rln.m_pListener = &counter;
    rln.m_AcceptSystemText = "Studio";
    scee.m_pListener = &counter;
    scee.SetControl("Studio", "Desk", "User", true);

    Input in { data, size };
    uint32_t now = GetMillisecondCounter();
    while (! in.Done())
    {
        switch (in.Byte() % 4)
        {
            case 0:
            {
                MsgDiscovery record;
                const uint8_t sender = in.Byte(), system = in.Byte();
                record.m_Identity.InstanceID = Sender(sender);
                record.m_Identity.InstanceName = "Peer";
                record.m_Identity.SystemID = (system & 1) ? 7 : 0;
                record.m_Identity.SystemSubID = (system & 2) ? 5 : 0;
                record.m_Identity.SystemName = (system & 4) ? "Studio" : "";
                record.m_Address = IPAddress(10, 0, 0, (uint8_t) (2 + sender % 4));
                record.m_TcpPort = 10210;
                Array<ApplicationExtension_Descriptor> descriptors;
                const int count = in.Byte() % 4;
                for (int i = 0; i < count; ++i)
                {
                    ApplicationExtension_Descriptor d;
                    d.name = kNames[in.Byte() % 4];
                    size_t got = 0;
                    const uint8_t* bytes = in.Take(in.Byte(), got);
                    d.data.AppendRaw(bytes, (int32_t) got);
                    descriptors.add(d);
                }
                record.m_pSendDescriptors = &descriptors;
                auto received = Received(record);
                auto* r = dynamic_cast<MsgDiscovery*>(received.get());
                if (r == nullptr)
                    break;
                for (auto& d : r->m_ReceivedDescriptors)
                {
                    MonitoringExtension::Values values;
                    MonitoringExtension::ParseDescriptor(d.name, d.GetBytes(), d.GetLength(), values);
                    if (values.groupCount < 0 || values.groupCount > 3)
                        abort();
                }
                for (auto* e : extensions)
                    e->OnDiscoveryMsg(r);
                // The engine learns the sender, so its claims come from a known application.
                UDPSession session(itf.m_Address, &engine, nullptr, Sender(sender), sequence++);
                engine.OnIncomingMessage(&itf, &session, r);
                break;
            }
            case 1:
            {
                const uint8_t sender = in.Byte(), tag = in.Byte(), kind = in.Byte();
                size_t got = 0;
                const uint8_t* bytes = in.Take(in.Byte(), got);
                RawExtensionMsg msg(kNames[tag % 4], kind % 4 == 0 ? kind : SCEE_MsgTakeControl::kKind, bytes,
                                    (int32_t) got);
                auto received = Received(msg);
                auto* m = dynamic_cast<BaseApplicationExtensionMsg*>(received.get());
                if (m == nullptr)
                    break;
                UDPSession session(itf.m_Address, &engine, nullptr, Sender(sender), sequence++);
                const int32_t payloadStart = m->GetPayloadReader().GetPosition();
                for (auto* e : extensions)
                {
                    m->GetPayloadReader().SetPosition(payloadStart);
                    if (e->OnApplicationExtensionMsg(&session, m))
                        break;
                }
                break;
            }
            case 2:
                now += 20u * in.Byte();
                for (auto* e : extensions)
                    e->OnTimer(now);
                break;
            default:
                if (auto app = engine.GetRemoteApps().FindDevice(Sender(in.Byte())); app != nullptr)
                    for (auto* e : extensions)
                        e->OnRemoteAppLost(app);
                break;
        }
    }

    while (engine.GetRemoteApps().GetCount() > 0)
        engine.GetRemoteApps().Remove(engine.GetRemoteApps().GetApp(0).get());
    return 0;
}
