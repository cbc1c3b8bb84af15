/*
 * Reads the whole system model from a JSON document, writes it out again and owns its records.
 * readFrom empties the model, takes the plain settings, and then reads channels, program sources
 * and wireless users before the records that refer to them by name; a mask of device kinds decides
 * which of the device-specific records are taken. writeTo hands the sections to a DM_Stream in one
 * fixed order, and TreeStream is the stream that builds a JSON object from them. Release runs the
 * other way round, with referring records going first.
 */
#include "model/native/DM_FandorRLNSystem.h"

#include "model/native/DM_IOSettingRear.h"
#include "model/native/DM_NameIndex.h"
#include "model/native/DM_TreeWriter.h"
#include "model/native/DM_Write.h"

using namespace DM_Write;

namespace
{
// Affects the numbering of channels made afterwards in any model; existing records keep their ids.
// Program sources have a counter of their own, which is reset along with their list.
void resetChannelCounters()
{
    DM_Partyline::s_id = 0;
    DM_TalkToMultiplePartylines::s_id = 0;
    DM_PublicAddress::s_id = 0;
    DM_ControlOutput::s_id = 0;
    DM_FastRoleSwitch::s_id = 0;
}

// For records that write themselves into a JSON object: each gets a temporary object, which the
// stream then takes over. The list must hold no null entries, since each record is dereferenced.
template <typename List>
void writeList(const List& list, DM_Tag tag, DM_Stream& stream)
{
    auto& writer = stream.writer();
    writer.beginArray(tag);
    for (const auto& record : list)
    {
        Value element(rapidjson::kObjectType);
        record->writeTo(element, stream.allocator());
        stream.writeElement(element);
    }
    // Closes the array; without it the next section would land inside this one.
    writer.end();
}

/** A list whose records write straight to the writer, one object each. */
template <typename List>
void writeListStraight(const List& list, DM_Tag tag, DM_Writer& writer)
{
    writer.beginArray(tag);
    for (const auto& record : list)
    {
        // Begin and end must pair up: the inner end closes this record's object, the one after the
        // loop closes the array.
        writer.beginElement();
        record->write(writer);
        writer.end();
    }
    writer.end();
}

/** Builds the tree: every piece is moved into the object. */
class TreeStream : public DM_Stream, private DM_TreeWriter
{
public:
    TreeStream(Value& object, Allocator& allocator) : DM_TreeWriter(object, allocator) {}

    // The stream is its own writer, so straight writes and the pieces handed to the two functions
    // below end up in the same current value.
    DM_Writer& writer() override { return *this; }
    Allocator& allocator() override { return m_Allocator; }

    void writeMembers(Value& object) override
    {
        // AddMember takes name and value over and leaves nulls behind, so the object is used up
        // afterwards. It must have been built with this stream's allocator, because the moved
        // values still refer to that memory.
        for (auto& member : object.GetObject())
            current().AddMember(member.name, member.value, m_Allocator);
    }

    // PushBack also moves the element and needs an array as the current value, so this belongs
    // between beginArray and its end.
    void writeElement(Value& element) override { current().PushBack(element, m_Allocator); }
};

/** The mask bit that lets a role or device default of this kind be read; 0 for no kind. */
uint32_t deviceKindBit(uint32_t kind)
{
    switch (kind)
    {
        case DM_DK_SPST: return DM_FandorRLNSystem::maskSpeakerStation;
        case DM_DK_BP: return DM_FandorRLNSystem::maskBeltpack;
        case DM_DK_KWLAN: return DM_FandorRLNSystem::maskKWLAN;
        case DM_DK_WMBP: return DM_FandorRLNSystem::maskWMBeltpack;
        // Zero matches no mask, even one with all bits set, so an element of unknown kind is
        // skipped before a class is sought for it.
        default: return 0;
    }
}

// An element without a name gives an empty text and is still read, whereas a channel without one
// ends its list.
std::string readName(const Value& element)
{
    std::string name;
    DM_H::__jget(element, DMT_name, name);
    return name;
}
} // namespace

DM_FandorRLNSystem::~DM_FandorRLNSystem()
{
    // Only the records go: the id counters are shared by every model, and one going away must not renumber
    // a model that another thread is reading at the time.
    _releaseRecords();
}

void DM_FandorRLNSystem::_releaseRecords()
{
    // Records that refer to others go before what they refer to.
    deviceDefaults.clear();
    IOSettings.clear();
    interConnects.clear();
    roles.clear();
    programSources.clear();
    channels.clear();
    // Goes last because roles and wireless I/O settings are read against its users.
    KWLANConfig.reset();
}

void DM_FandorRLNSystem::localCleanup()
{
    version = currentVersion;
    comparisonHash = 0;
    conformanceHash = 0;
    configName.clear();
    DHCP = true;
    networkAddr = KIP::FromIP32(0);
    networkMask = KIP::FromIP32(0);
    gatewayAddr = KIP::FromIP32(0);
    IPStart = KIP::FromIP32(0);
    IPEnd = KIP::FromIP32(0);

    _releaseRecords();

    // The old records are gone by now, so the next ones can be numbered from 0 again.
    resetChannelCounters();
    DM_ProgramSource::s_id = 0;

    externalPTPMaster = false;
    PTPDomain = 0;
}

// Both ways of writing share the section order of the stream version below.
void DM_FandorRLNSystem::writeTo(Value& object, Allocator& allocator) const
{
    TreeStream stream(object, allocator);
    writeTo(stream);
}

void DM_FandorRLNSystem::writeTo(DM_Stream& stream) const
{
    auto& allocator = stream.allocator();
    {
        // I/O settings are always written under "IOSettings", which a reader looks at only for
        // versions above the legacy range; a model read from a legacy document must not write
        // a version that would make its own I/O settings unreadable.
        Value object(rapidjson::kObjectType);
        // The boundary itself counts as legacy: a version equal to lastLegacyVersion is written as
        // currentVersion, and one higher goes out unchanged.
        put(object, DMT_version, version > lastLegacyVersion ? version : currentVersion, allocator);
        put(object, DMT_cmpH, comparisonHash, allocator);
        put(object, DMT_cnfH, conformanceHash, allocator);
        put(object, DMT_cfgName, configName, allocator);
        put(object, DMT_nwAutoCfg, networkAutoConfig, allocator);
        put(object, DMT_DHCP, DHCP, allocator);
        put(object, DMT_nwIP, networkAddr, allocator);
        put(object, DMT_nwMsk, networkMask, allocator);
        put(object, DMT_gwIP, gatewayAddr, allocator);
        put(object, DMT_IPStart, IPStart, allocator);
        put(object, DMT_IPEnd, IPEnd, allocator);
        put(object, DMT_extPTPM, externalPTPMaster, allocator);
        put(object, DMT_PTPDom, PTPDomain, allocator);
        // The plain settings are gathered in a temporary object and handed over together; the
        // stream may empty it, so it is not used again.
        stream.writeMembers(object);
    }

    // readFrom looks sections up by key, so their order does not matter to it. The order inside
    // the channel list does, because groups must follow the partylines they name, and it is
    // written as it stands.
    writeList(channels, DMT_chs, stream);
    writeList(programSources, DMT_pgmSrcs, stream);
    {
        Value object(rapidjson::kObjectType);
        // A single object, not a list, so it is built inside a temporary parent and passed on as
        // that parent's one member.
        KWLANConfig.writeTo(putObject(object, DMT_KWLANCfg, allocator), allocator);
        stream.writeMembers(object);
    }
    writeListStraight(roles, DMT_roles, stream.writer());
    writeList(IOSettings, DMT_IOSettings, stream);
    writeList(interConnects, DMT_interCons, stream);
    writeList(deviceDefaults, DMT_devDefs, stream);
}

// Replaces the model's contents. Missing or mistyped plain settings are no error and keep the
// value they had before their read, and the result is true whatever the document holds.
bool DM_FandorRLNSystem::readFrom(uint32_t deviceKindMask, const Value& object)
{
    cleanup();
    // Keeps a document without a version from passing as a current one: 0 is not above
    // lastLegacyVersion, so its I/O settings are sought under the legacy key.
    version = 0;

    DM_H::__jget(object, DMT_version, version);
    DM_H::__jget(object, DMT_cmpH, comparisonHash);
    DM_H::__jget(object, DMT_cnfH, conformanceHash);
    DM_H::__jget(object, DMT_cfgName, configName);
    DM_H::__jget(object, DMT_nwAutoCfg, networkAutoConfig);
    DM_H::__jget(object, DMT_DHCP, DHCP);
    DM_H::__jget(object, DMT_nwIP, networkAddr);
    DM_H::__jget(object, DMT_nwMsk, networkMask);
    DM_H::__jget(object, DMT_gwIP, gatewayAddr);
    DM_H::__jget(object, DMT_IPStart, IPStart);
    DM_H::__jget(object, DMT_IPEnd, IPEnd);
    DM_H::__jget(object, DMT_extPTPM, externalPTPMaster);
    DM_H::__jget(object, DMT_PTPDom, PTPDomain);

    // The order matters: each list resolves names only against the lists read before it.
    const auto& channelArray = DM_H::jget(object, DMT_chs);
    if (channelArray.IsArray())
    {
        channels.clear();
        // Restarted together with the emptied list, so that ids follow the order in this document.
        resetChannelCounters();
        DM_Channel::readList(channelArray, channels);
    }

    const auto& sourceArray = DM_H::jget(object, DMT_pgmSrcs);
    if (sourceArray.IsArray())
    {
        programSources.clear();
        DM_ProgramSource::s_id = 0;
        DM_ProgramSource::readList(sourceArray, programSources);
    }

    const auto& kwlan = DM_H::jget(object, DMT_KWLANCfg);
    // Without the wireless bit no users are read here, and later records have none from this
    // document to refer to.
    if ((deviceKindMask & maskKWLAN) != 0 && kwlan.IsObject())
        KWLANConfig.readFrom(kwlan);

    // From here on records only refer to channels, sources and users, which are complete.
    const DM_NameIndex names(channels, programSources, KWLANConfig.users);

    _readRoles(deviceKindMask, DM_H::jget(object, DMT_roles));

    // The version picks both the key and the layout; in the legacy layout one speaker-station
    // entry stands for two records.
    if (version > lastLegacyVersion)
    {
        const auto& array = DM_H::jget(object, DMT_IOSettings);
        if (array.IsArray())
            createIOSettings(deviceKindMask, array, false);
    }
    else
    {
        const auto& array = DM_H::jget(object, DMT_deviceConfigs);
        if (array.IsArray())
            createIOSettings(deviceKindMask, array, true);
    }

    _readInterconnects(deviceKindMask, DM_H::jget(object, DMT_interCons));
    _readDeviceDefaults(deviceKindMask, DM_H::jget(object, DMT_devDefs));
    return true;
}

void DM_FandorRLNSystem::_readRoles(uint32_t deviceKindMask, const Value& array)
{
    // A section that is missing or no array leaves the present roles alone, while an empty array
    // clears them.
    if (! array.IsArray())
        return;

    roles.clear();
    for (const auto& element : array.GetArray())
    {
        const auto kind = DM_H::readEnum(element, DMT_type, DM_H::s_deviceDefaultStrings);
        // Skips this element only. With a mask of maskBeltpack and maskKWLAN, a speaker-station
        // role between two beltpack roles is left out and both beltpacks are read.
        if ((deviceKindMask & deviceKindBit(kind)) == 0)
            continue;

        auto role = DM_Role::create(kind, readName(element));
        role->readFrom(element, channels, programSources, KWLANConfig.users);
        roles.push_back(std::move(role));
    }
}

void DM_FandorRLNSystem::createIOSettings(uint32_t deviceKindMask, const Value& array, bool legacyLayout)
{
    // Emptied before the array test, unlike in the other section readers, so a value that is no
    // array leaves no old settings behind.
    IOSettings.clear();
    if (! array.IsArray())
        return;
    // Room for one record per element is only a first guess: 4 legacy speaker-station entries make
    // 8 records, and the vector then grows by itself.
    IOSettings.reserve(array.Size());

    const auto has = [deviceKindMask](uint32_t bit) { return (deviceKindMask & bit) != 0; };

    for (const auto& element : array.GetArray())
    {
        const auto type = DM_H::readEnum(element, DMT_type, DM_H::s_iosettingsTypeStrings);
        const auto name = readName(element);

        switch (type)
        {
            case DM_IOT_SPST_Front:
                if (has(maskSpeakerStation))
                {
                    auto front = std::make_unique<DM_IOSetting_SPST_Front>(name);
                    front->readFrom(element);
                    IOSettings.push_back(std::move(front));

                    // A legacy speaker-station entry carries the rear panel too.
                    if (legacyLayout)
                    {
                        // Both panels read the same element and share its name: an entry called
                        // Desk adds a front record and then a back record, each named Desk.
                        auto back = std::make_unique<DM_IOSetting_SPST_Back>(name);
                        back->readFrom(element, channels, programSources);
                        IOSettings.push_back(std::move(back));
                    }
                }
                break;

            case DM_IOT_SPST_Back:
                // In the legacy layout the front entry has already supplied the rear panel, so a
                // separate back entry is passed over and makes no second record.
                if (! legacyLayout && has(maskSpeakerStation))
                {
                    auto back = std::make_unique<DM_IOSetting_SPST_Back>(name);
                    back->readFrom(element, channels, programSources);
                    IOSettings.push_back(std::move(back));
                }
                break;

            // One record covers this device in either layout, so legacyLayout is not asked.
            case DM_IOT_BP:
                if (has(maskBeltpack))
                {
                    auto bp = std::make_unique<DM_IOSetting_BP>(name);
                    bp->readFrom(element);
                    IOSettings.push_back(std::move(bp));
                }
                break;

            case DM_IOT_KWLAN:
                if (has(maskKWLAN))
                {
                    auto kwlan = std::make_unique<DM_IOSetting_KWLAN>(name);
                    // Needs the users to be complete. In readFrom the same mask bit governs them,
                    // so they have been read, if present, before this point.
                    kwlan->readFrom(element, KWLANConfig.users);
                    IOSettings.push_back(std::move(kwlan));
                }
                break;

            case DM_IOT_WMBP_Front:
                if (has(maskWMBeltpack))
                {
                    auto front = std::make_unique<DM_IOSetting_WMBP_Front>(name);
                    front->readFrom(element);
                    IOSettings.push_back(std::move(front));
                }
                break;

            case DM_IOT_WMBP_Back:
                // Taken from the current layout only. The front case above makes no rear record
                // for legacy entries, so a legacy document yields none of this type.
                if (! legacyLayout && has(maskWMBeltpack))
                {
                    auto back = std::make_unique<DM_IOSetting_WMBP_Back>(name);
                    back->readFrom(element, channels);
                    IOSettings.push_back(std::move(back));
                }
                break;

            // An unknown type drops this one entry and the loop goes on.
            default: break;
        }
    }
}

void DM_FandorRLNSystem::_readInterconnects(uint32_t deviceKindMask, const Value& array)
{
    if (! array.IsArray())
        return;

    interConnects.clear();
    for (const auto& element : array.GetArray())
    {
        const auto type = DM_H::readEnum(element, DMT_type, DM_H::s_interconnectTypeStrings);
        // Interconnects have their own types and mask bits, so deviceKindBit does not apply. Any
        // other type gets 0 and is skipped, so create is reached with these two types only.
        const uint32_t bit = type == DM_IT_Vantor   ? DM_FandorRLNSystem::maskVantor
                             : type == DM_IT_Oltrix ? DM_FandorRLNSystem::maskOltrix
                                                    : 0u;
        if ((deviceKindMask & bit) == 0)
            continue;

        auto interconnect = DM_Interconnect::create(type, readName(element));
        interconnect->readFrom(element, channels, programSources);
        interConnects.push_back(std::move(interconnect));
    }
}

void DM_FandorRLNSystem::_readDeviceDefaults(uint32_t deviceKindMask, const Value& array)
{
    if (! array.IsArray())
        return;

    // Cleared only once an array is certain, so a missing section keeps the present records.
    deviceDefaults.clear();
    for (const auto& element : array.GetArray())
    {
        const auto kind = DM_H::readEnum(element, DMT_type, DM_H::s_deviceDefaultStrings);
        if ((deviceKindMask & deviceKindBit(kind)) == 0)
            continue;

        // The mask test lets through just the four kinds for which create returns a record, so the
        // pointer is used without a null test. A new kind must be added to deviceKindBit and
        // create together.
        auto defaults = DM_DeviceDefault::create(kind);
        defaults->readFrom(element);
        // Nothing merges duplicates: two elements of one kind give two records, in document order.
        deviceDefaults.push_back(std::move(defaults));
    }
}
