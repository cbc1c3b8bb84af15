#pragma once

#include <string>

namespace documenttest
{
/** Documents that a careless or hostile writer could produce to make loading slow: many assets whose names
    need repair, and long lists of references that must be resolved by name. */
enum class Hostile
{
    EqualDirtyNames,    ///< partylines all named "P!": every repair competes for "P", "P1", "P2", ...
    DistinctDirtyNames, ///< partylines "N!0", "N!1", ...: one repair each, no competition
    TakenNumbers,       ///< partylines "P1" ... "P<n/2>" first, then "P!" ones that must skip them
    DirtySources,       ///< SAP program sources all named "S:"
    LongGroup,          ///< partylines "PL 0" ... and one talk-to-many group naming each of them twice
    KeyedRoles,         ///< partylines, and a beltpack role per partyline whose keys name it and a missing one
    ManyUsers           ///< wireless users, a wireless role and a wireless I/O setting naming every one
};

inline const char* HostileName(Hostile kind)
{
    switch (kind)
    {
        case Hostile::EqualDirtyNames: return "equal dirty names";
        case Hostile::DistinctDirtyNames: return "distinct dirty names";
        case Hostile::TakenNumbers: return "numbers already taken";
        case Hostile::DirtySources: return "dirty program sources";
        case Hostile::LongGroup: return "long talk-to-many group";
        case Hostile::KeyedRoles: return "roles keyed to partylines";
        case Hostile::ManyUsers: return "many wireless users";
    }
    return "";
}

/** The JSON text of a document of that kind with count assets. */
inline std::string MakeHostileDocument(Hostile kind, int count)
{
    std::string json = R"({"cfgName":"Hostile","version":33816576,"usBP":true,"spstOpts":511,)";
    const auto list = [&json, count](const char* key, auto&& element) {
        json += std::string("\"") + key + "\":[";
        for (int i = 0; i < count; ++i)
        {
            if (i > 0)
                json += ',';
            element(i);
        }
        json += "]";
    };
    const auto partyline = [&json](const std::string& name) { json += R"({"name":")" + name + R"(","type":"PL"})"; };

    switch (kind)
    {
        case Hostile::EqualDirtyNames: list("chs", [&](int) { partyline("P!"); }); break;
        case Hostile::DistinctDirtyNames: list("chs", [&](int i) { partyline("N!" + std::to_string(i)); }); break;
        case Hostile::TakenNumbers:
            list("chs", [&](int i) { partyline(i < count / 2 ? "P" + std::to_string(i + 1) : std::string("P!")); });
            break;
        case Hostile::DirtySources:
            list("pgmSrcs", [&](int i) {
                json += R"({"type":"SAP","name":"S:","ch":)" + std::to_string(i % 251) + R"(,"strmName":"s"})";
            });
            break;
        case Hostile::LongGroup:
            list("chs", [&](int i) { partyline("PL " + std::to_string(i)); });
            json.pop_back();
            json += R"(,{"name":"Group","type":"TTM","TTA":false,"PLs":[)";
            for (int round = 0; round < 2; ++round)
                for (int i = 0; i < count; ++i)
                    json += (round + i > 0 ? ",\"PL " : "\"PL ") + std::to_string(i) + "\"";
            json += "]}]";
            break;
        case Hostile::KeyedRoles:
            list("chs", [&](int i) { partyline("PL " + std::to_string(i)); });
            json += ',';
            list("roles", [&](int i) {
                json += R"({"name":"R )" + std::to_string(i) + R"(","type":"bp","mainKS":{"left":{"chCfg":{"ch":"PL )"
                        + std::to_string(i) + R"(","type":"PL"}},"right":{"chCfg":{"ch":"Gone","type":"PL"}}}})";
            });
            break;
        case Hostile::ManyUsers:
        {
            std::string names;
            for (int i = 0; i < count; ++i)
                names += (i > 0 ? ",\"U " : "\"U ") + std::to_string(i) + "\"";
            json += R"("KWLANCfg":{"usKWLAN":true,"usrMngt":"strict",)";
            list("users", [&](int i) { json += R"({"name":"U )" + std::to_string(i) + R"(","pwHsh":"x"})"; });
            json += R"(},"roles":[{"name":"App","type":"kwlan","users":[)" + names + "]}],";
            json += R"("IOSettings":[{"name":"K","type":"kwlan","users":[)" + names + "]}]";
            break;
        }
    }
    json += "}";
    return json;
}
} // namespace documenttest
