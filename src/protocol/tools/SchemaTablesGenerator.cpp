// Build-time step of the session: writes the request-envelope and dispatch tables
// from the content unions of the binary schema, so that which service and tag a
// request goes out under, and which table a server tag carries, are never kept by
// hand beside the schema.
//
// Usage: zenvar_session_tables <binary schema> <output header>

#include <flatbuffers/reflection_generated.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The services of the socket protocol: the namespace of each, the service type
// its client frames go out with (none for the notification service, which has no
// client content) and the one its server frames come with.
struct Service
{
    const char* ns;
    const char* clientType;
    const char* serverType;
    bool roomFilter;
};

constexpr Service Services[] = {
    {"user", "User", "User", false},
    {"system", "System", "System", false},
    {"feed", "Feed", "Feed", false},
    {"inbox", "Inbox", "Inbox", false},
    {"notification", nullptr, "Notification", false},
    {"room", "Room", "Room", true},
    {"room.iso", "IsoRoom", "IsoRoom", true},
    {"shop", "Shop", "Shop", false},
    {"crew", "Crew", "Crew", false},
    {"events", "Event", "Event", false},
    {"room3D", "Room3D", "Room3D", true},
};

constexpr const char* Root = "fbs.networking.socket.";

std::vector<char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string CppName(const std::string& dotted)
{
    std::string name = "::";
    for (char c : dotted)
    {
        if (c == '.')
            name += "::";
        else
            name += c;
    }
    return name;
}

struct Member
{
    std::string name;
    int64_t tag;
    std::string type; // fully qualified, dotted
};

// The members of a union, NONE left out, in tag order.
std::vector<Member> MembersOf(const reflection::Schema& schema, const reflection::Enum& union_)
{
    std::vector<Member> members;
    for (const auto* value : *union_.values())
    {
        if (value->value() == 0)
            continue;
        const auto* type = value->union_type();
        if (!type || type->base_type() != reflection::Obj || type->index() < 0 ||
            static_cast<size_t>(type->index()) >= schema.objects()->size())
            continue;
        members.push_back(
            {value->name()->str(), value->value(), schema.objects()->Get(type->index())->name()->str()});
    }
    return members;
}

// Room members raised whatever room they name: the replies, whose names end in
// Response or in Response and a version suffix.
bool IsReply(const std::string& member)
{
    static const std::regex reply(R"(.*Response(V\d*)?$)");
    return std::regex_match(member, reply);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <binary schema> <output header>\n";
        return 2;
    }
    const auto bfbs = ReadFile(argv[1]);
    if (bfbs.empty())
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bfbs.data()), bfbs.size());
    if (!reflection::VerifySchemaBuffer(verifier))
    {
        std::cerr << argv[1] << " is not a binary schema\n";
        return 1;
    }
    const auto& schema = *reflection::GetSchema(bfbs.data());

    std::map<std::string, const reflection::Enum*> unions;
    for (const auto* e : *schema.enums())
    {
        if (e->is_union())
            unions[e->name()->str()] = e;
    }

    // Client side: every request type with the services that carry it.
    struct Route
    {
        const char* service;
        int64_t tag;
    };
    std::map<std::string, std::vector<Route>> routes;
    std::vector<std::string> routeOrder;
    size_t clientMembers = 0;
    size_t serverMembers = 0;

    std::ostringstream server;
    for (const auto& service : Services)
    {
        const std::string ns = std::string(Root) + service.ns;
        if (service.clientType)
        {
            auto found = unions.find(ns + ".AnyClientContent");
            if (found == unions.end())
            {
                std::cerr << "the schema has no " << ns << ".AnyClientContent\n";
                return 1;
            }
            for (const auto& member : MembersOf(schema, *found->second))
            {
                if (!routes.count(member.type))
                    routeOrder.push_back(member.type);
                routes[member.type].push_back({service.clientType, member.tag});
                ++clientMembers;
            }
        }

        auto found = unions.find(ns + ".AnyServerContent");
        if (found == unions.end())
        {
            std::cerr << "the schema has no " << ns << ".AnyServerContent\n";
            return 1;
        }
        const auto members = MembersOf(schema, *found->second);
        serverMembers += members.size();
        server << "// The " << service.serverType << " service (" << members.size() << " members).\n";
        server << "template <class V> bool VisitServerContent(" << CppName(ns)
               << "::AnyServerContent tag, V& visitor)\n"
               << "{\n    switch (static_cast<uint8_t>(tag))\n    {\n";
        for (const auto& member : members)
        {
            const bool roomEvent = service.roomFilter && !IsReply(member.name);
            server << "    case " << member.tag << ":\n        visitor.template Visit<"
                   << CppName(member.type) << ", " << (roomEvent ? "true" : "false")
                   << ">();\n        return true;\n";
        }
        server << "    default:\n        return false;\n    }\n}\n\n";
    }

    std::ostringstream out;
    out << "// Generated at build time from the content unions of the wire schema. Do not edit.\n"
        << "#pragma once\n\n#include \"protocol/Schema.h\"\n\n#include <array>\n#include <cstddef>\n#include "
           "<cstdint>\n\n"
        << "namespace Zenvar::SessionTables\n{\n\n"
        << "inline constexpr size_t ClientContentMemberCount = " << clientMembers << ";\n"
        << "inline constexpr size_t ServerContentMemberCount = " << serverMembers << ";\n\n"
        << "// One service that carries a request type, with the type's member tag in that\n"
        << "// service's client union.\n"
        << "struct ClientRoute\n{\n    ::fbs::networking::socket::ClientServiceType Service;\n    uint8_t "
           "Tag;\n};\n\n"
        << "// The services that carry a request type: none for a type no client union has.\n"
        << "template <class T> struct ClientRoutes\n{\n    static constexpr std::array<ClientRoute, 0> "
           "Routes{};\n};\n\n";
    for (const auto& type : routeOrder)
    {
        const auto& list = routes[type];
        out << "template <> struct ClientRoutes<" << CppName(type)
            << ">\n{\n    static constexpr std::array<ClientRoute, " << list.size() << "> Routes{{";
        for (size_t i = 0; i < list.size(); ++i)
            out << (i ? ", " : "") << "{::fbs::networking::socket::ClientServiceType::" << list[i].service
                << ", " << list[i].tag << "}";
        out << "}};\n};\n";
    }
    out << "\n// Server side: for the member of `tag`, calls visitor.Visit<Table, RoomEvent>(),\n"
        << "// RoomEvent being true for the room services' events that the room filter\n"
        << "// applies to; false for NONE and any value that names no member.\n\n"
        << server.str() << "} // namespace Zenvar::SessionTables\n";

    std::ofstream result(argv[2], std::ios::binary | std::ios::trunc);
    result << out.str();
    return result ? 0 : 1;
}
