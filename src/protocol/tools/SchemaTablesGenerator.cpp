// Build-time step of the protocol and the session: writes the tables derived from
// the content unions of the binary schema, so that which reply answers a request,
// which service and tag a request goes out under, how a service's content table
// is wrapped, and which table a server tag carries, are never kept by hand beside
// the schema.
//
// Usage: zenvar_schema_tables <binary schema> replies <output header>
// writes the request-to-reply pairs of the services (ServiceReplies.h);
//        zenvar_schema_tables <binary schema> session <output directory>
// writes ClientRoutes.h (declarations only: a manager includes it without any
// generated schema header), ClientContent.cpp (the content wrappers of every
// service) and ServerDispatch.h (the dispatcher's visitor over every service).

#include <flatbuffers/reflection_generated.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// The services of the socket protocol: the namespace of each, the service type
// its client frames go out with (none for the notification service, which has no
// client content) and the one its server frames come with.
// `replies` names the class of a service's request-to-reply pairs (none for the
// user and system services, whose managers name each reply at the send).
struct Service
{
    const char* ns;
    const char* clientType;
    const char* serverType;
    bool roomFilter;
    const char* replies;
};

constexpr Service Services[] = {
    {"user", "User", "User", false, nullptr},
    {"system", "System", "System", false, nullptr},
    {"feed", "Feed", "Feed", false, "FeedServiceReplies"},
    {"inbox", "Inbox", "Inbox", false, "InboxServiceReplies"},
    {"notification", nullptr, "Notification", false, nullptr},
    {"room", "Room", "Room", true, "RoomServiceReplies"},
    {"room.iso", "IsoRoom", "IsoRoom", true, "IsoRoomServiceReplies"},
    {"shop", "Shop", "Shop", false, "ShopServiceReplies"},
    {"crew", "Crew", "Crew", false, "CrewServiceReplies"},
    {"events", "Event", "Event", false, "EventsServiceReplies"},
    {"room3D", "Room3D", "Room3D", true, "Room3DServiceReplies"},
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

// The C++ name of a flatc union or enum's underlying type.
const char* UnderlyingType(reflection::BaseType type)
{
    switch (type)
    {
    case reflection::Byte:
        return "int8_t";
    case reflection::Short:
        return "int16_t";
    case reflection::UShort:
        return "uint16_t";
    case reflection::Int:
        return "int32_t";
    case reflection::UInt:
        return "uint32_t";
    case reflection::Long:
        return "int64_t";
    case reflection::ULong:
        return "uint64_t";
    default:
        return "uint8_t";
    }
}

// Forward declarations grouped by namespace: "ns.sub" -> lines.
using Declarations = std::map<std::string, std::set<std::string>>;

void Declare(Declarations& declarations, const std::string& dotted, const std::string& what)
{
    const auto dot = dotted.rfind('.');
    declarations[dotted.substr(0, dot)].insert(what + " " + dotted.substr(dot + 1) + ";");
}

std::string WriteDeclarations(const Declarations& declarations)
{
    std::ostringstream out;
    for (const auto& [ns, lines] : declarations)
    {
        out << "namespace " << CppName(ns).substr(2) << "\n{\n";
        for (const auto& line : lines)
            out << line << "\n";
        out << "} // namespace " << CppName(ns).substr(2) << "\n\n";
    }
    return out.str();
}

// Writes `text` unless the file already holds it, so that its users are not rebuilt.
bool WriteIfChanged(const std::filesystem::path& path, const std::string& text)
{
    const auto before = [&]
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    if (before == text)
        return true;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// The generated header that declares a namespace's tables.
std::string HeaderOf(const std::string& dottedNamespace)
{
    return "protocol/generated/" + dottedNamespace + "_generated.h";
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


// The value of a table attribute, or nullptr.
const flatbuffers::String* AttributeOf(const reflection::Object& table, const char* key)
{
    if (!table.attributes())
        return nullptr;
    const auto* found = table.attributes()->LookupByKey(key);
    if (!found)
        return nullptr;
    // A mark without a value is present all the same.
    return found->value() ? found->value() : found->key();
}

// The server member named by the rule: XRequest and XRequestVn are answered by
// XResponse and XResponseVn.
std::string ReplyByRule(const std::string& request)
{
    static const std::regex rule(R"((.*)Request(V\d+)?$)");
    std::smatch match;
    if (!std::regex_match(request, match, rule))
        return {};
    return match[1].str() + "Response" + match[2].str();
}

const Member* Find(const std::vector<Member>& members, const std::string& name)
{
    for (const auto& member : members)
    {
        if (member.name == name)
            return &member;
    }
    return nullptr;
}

// The request-to-reply pairs of every service that keeps them: which server member
// answers each request the client waits for. Fails on a reply attribute that names
// no member, so that a misspelt name never drops a pair unnoticed.
bool WriteReplies(const reflection::Schema& schema, const std::map<std::string, const reflection::Enum*>& unions,
                  const std::filesystem::path& path)
{
    auto objectOf = [&](const Member& member) -> const reflection::Object*
    { return schema.objects()->LookupByKey(member.type.c_str()); };

    std::map<std::string, std::vector<std::pair<Member, Member>>> pairs;
    // Replies that come on another service: service -> (request member, reply member).
    std::map<std::string, std::vector<std::pair<std::string, Member>>> foreign;
    std::map<std::string, std::vector<Member>> serverMembers;
    for (const auto& service : Services)
        serverMembers[service.serverType] =
            MembersOf(schema, *unions.at(std::string(Root) + service.ns + ".AnyServerContent"));

    Declarations declarations;
    for (const auto& service : Services)
    {
        if (!service.replies)
            continue;
        const std::string ns = std::string(Root) + service.ns;
        declarations[ns].insert("enum class AnyClientContent : uint8_t;");
        declarations[ns].insert("enum class AnyServerContent : uint8_t;");
        const auto& replies = serverMembers[service.serverType];
        auto& list = pairs[service.replies];
        for (const auto& member : MembersOf(schema, *unions.at(ns + ".AnyClientContent")))
        {
            const auto* table = objectOf(member);
            if (!table)
            {
                std::cerr << "no table " << member.type << "\n";
                return false;
            }
            if (AttributeOf(*table, "no_reply"))
                continue;
            const auto* named = AttributeOf(*table, "reply");
            const auto* elsewhere = AttributeOf(*table, "reply_service");
            if (elsewhere)
            {
                const auto other = serverMembers.find(elsewhere->str());
                const Member* reply =
                    other == serverMembers.end() || !named ? nullptr : Find(other->second, named->str());
                if (!reply)
                {
                    std::cerr << member.type << ": no reply " << (named ? named->str() : "") << " on service "
                              << elsewhere->str() << "\n";
                    return false;
                }
                foreign[elsewhere->str()].emplace_back(member.name, *reply);
                continue;
            }
            const std::string replyName = named ? named->str() : ReplyByRule(member.name);
            const Member* reply = replyName.empty() ? nullptr : Find(replies, replyName);
            if (named && !reply)
            {
                std::cerr << member.type << ": no reply " << replyName << " on service " << service.serverType
                          << "\n";
                return false;
            }
            if (reply)
                list.emplace_back(member, *reply);
        }
    }

    std::ostringstream out;
    out << "// Generated at build time from the content unions of the wire schema. Do not edit.\n"
        << "// Declarations only: no generated schema header is needed to include it.\n"
        << "#pragma once\n\n#include \"protocol/services/ServiceReply.h\"\n\n"
        << "#include <array>\n#include <cstdint>\n#include <optional>\n#include <span>\n\n"
        << WriteDeclarations(declarations) << "namespace Zenvar::Protocol\n{\n\n";
    for (const auto& service : Services)
    {
        if (!service.replies)
            continue;
        const std::string ns = CppName(std::string(Root) + service.ns);
        const auto& list = pairs[service.replies];
        out << "// Which server member of the " << service.serverType
            << " service answers each request it carries that the\n// client waits for.\n"
            << "class " << service.replies << "\n{\npublic:\n"
            << "    using Request = " << ns << "::AnyClientContent;\n"
            << "    using Reply = " << ns << "::AnyServerContent;\n\n";
        for (const auto& [request, reply] : foreign[service.serverType])
        {
            const std::string stem = request.substr(0, request.rfind("Request"));
            out << "    // The answer to the request " << request << " of another service.\n"
                << "    static constexpr Reply " << stem << "Reply = static_cast<Reply>(" << reply.tag << "); // "
                << reply.name << "\n\n";
        }
        out << "    static constexpr std::array<ServiceReply<Request, Reply>, " << list.size() << "> Pairs{{\n";
        for (const auto& [request, reply] : list)
            out << "        {static_cast<Request>(" << request.tag << "), static_cast<Reply>(" << reply.tag
                << ")}, // " << request.name << " -> " << reply.name << "\n";
        out << "    }};\n\n"
            << "    static std::span<const ServiceReply<Request, Reply>> All() { return Pairs; }\n"
            << "    static std::optional<Reply> ReplyTo(Request request) { return FindReply(All(), request); }\n"
            << "};\n\n";
    }
    out << "} // namespace Zenvar::Protocol\n";
    return WriteIfChanged(path, out.str());
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc == 4 ? argv[2] : "";
    if (mode != "session" && mode != "replies")
    {
        std::cerr << "usage: " << argv[0] << " <binary schema> session <output directory>\n"
                  << "       " << argv[0] << " <binary schema> replies <output header>\n";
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
    const std::filesystem::path outDir(argv[3]);

    std::map<std::string, const reflection::Enum*> unions;
    const reflection::Enum* clientServices = nullptr;
    for (const auto* e : *schema.enums())
    {
        if (e->is_union())
            unions[e->name()->str()] = e;
        if (e->name()->str() == std::string(Root) + "ClientServiceType")
            clientServices = e;
    }
    if (!clientServices)
    {
        std::cerr << "the schema has no " << Root << "ClientServiceType\n";
        return 1;
    }
    for (const auto& service : Services)
    {
        const std::string ns = std::string(Root) + service.ns;
        if (!unions.count(ns + ".AnyServerContent") ||
            (service.clientType && !unions.count(ns + ".AnyClientContent")))
        {
            std::cerr << "the schema has no content unions of " << ns << "\n";
            return 1;
        }
    }
    if (mode == "replies")
        return WriteReplies(schema, unions, outDir) ? 0 : 1;
    auto serviceValue = [&](const char* name) -> int64_t
    {
        for (const auto* value : *clientServices->values())
        {
            if (value->name()->str() == name)
                return value->value();
        }
        return -1;
    };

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
    Declarations declarations;

    std::ostringstream server;
    std::ostringstream wrappers;
    std::ostringstream wrapperDeclarations;
    std::ostringstream wrapSwitch;
    std::ostringstream serviceSwitch;
    std::set<std::string> contentHeaders;
    for (const auto& service : Services)
    {
        const std::string ns = std::string(Root) + service.ns;
        contentHeaders.insert(HeaderOf(ns));
        if (service.clientType)
        {
            auto found = unions.find(ns + ".AnyClientContent");
            if (found == unions.end())
            {
                std::cerr << "the schema has no " << ns << ".AnyClientContent\n";
                return 1;
            }
            if (serviceValue(service.clientType) < 0)
            {
                std::cerr << "the schema has no client service " << service.clientType << "\n";
                return 1;
            }
            // The tag enumeration, declared with its own underlying type.
            declarations[ns].insert(std::string("enum class AnyClientContent : ") +
                                    UnderlyingType(found->second->underlying_type()->base_type()) + ";");
            for (const auto& member : MembersOf(schema, *found->second))
            {
                if (!routes.count(member.type))
                    routeOrder.push_back(member.type);
                routes[member.type].push_back({service.clientType, member.tag});
                Declare(declarations, member.type, "struct");
                ++clientMembers;
            }
            const std::string tagType = CppName(ns) + "::AnyClientContent";
            wrapperDeclarations << "ClientRequest WrapContent(FlatBufferBuilderPtr fbb, " << tagType
                                << " tag, flatbuffers::uoffset_t offset);\n";
            wrappers << "ClientRequest WrapContent(FlatBufferBuilderPtr fbb, " << tagType
                     << " tag, flatbuffers::uoffset_t offset)\n{\n"
                     << "    if (!fbb)\n        throw NullReferenceException();\n"
                     << "    const auto content = " << CppName(ns)
                     << "::CreateClientContent(*fbb, tag, flatbuffers::Offset<void>(offset));\n"
                     << "    return ClientContentExtensions::FinishContent(::fbs::networking::socket::"
                        "ClientServiceType::"
                     << service.clientType << ", std::move(fbb), content.o, typeid(" << CppName(ns)
                     << "::ClientContent));\n}\n\n";
            wrapSwitch << "    case ::fbs::networking::socket::ClientServiceType::" << service.clientType
                       << ":\n        return WrapContent(std::move(fbb), static_cast<" << tagType
                       << ">(tag), offset);\n";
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
        serviceSwitch << "    case ::fbs::networking::socket::ServerServiceType::" << service.serverType
                      << ":\n        visitor.template Service<" << CppName(ns) << "::ServerContent>();\n"
                      << "        return true;\n";
    }

    std::ostringstream routesOut;
    routesOut << "// Generated at build time from the content unions of the wire schema. Do not edit.\n"
              << "// Declarations only: no generated schema header is needed to include it.\n"
              << "#pragma once\n\n#include \"protocol/FlatBufferBuilderPool.h\"\n"
              << "#include \"protocol/SchemaTypes.h\"\n#include \"session/ClientRequest.h\"\n\n"
              << "#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
              << WriteDeclarations(declarations) << "namespace Zenvar::SessionTables\n{\n\n"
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
        routesOut << "template <> struct ClientRoutes<" << CppName(type)
                  << ">\n{\n    static constexpr std::array<ClientRoute, " << list.size() << "> Routes{{";
        for (size_t i = 0; i < list.size(); ++i)
            routesOut << (i ? ", " : "") << "{static_cast<::fbs::networking::socket::ClientServiceType>("
                      << serviceValue(list[i].service) << "), " << list[i].tag << "}";
        routesOut << "}};\n};\n";
    }
    routesOut << "\n// A finished table wrapped under `tag` in its service's content table and envelope.\n"
              << wrapperDeclarations.str()
              << "// The same, for a service chosen at run time; a service without client content fails.\n"
              << "ClientRequest Wrap(::fbs::networking::socket::ClientServiceType service, uint8_t tag,\n"
              << "                   flatbuffers::uoffset_t offset, FlatBufferBuilderPtr fbb);\n\n"
              << "} // namespace Zenvar::SessionTables\n";

    std::ostringstream contentOut;
    contentOut << "// Generated at build time from the content unions of the wire schema. Do not edit.\n"
               << "#include \"session/generated/ClientRoutes.h\"\n\n"
               << "#include \"platform/base/Exceptions.h\"\n#include \"session/ClientContentExtensions.h\"\n";
    for (const auto& header : contentHeaders)
        contentOut << "#include \"" << header << "\"\n";
    contentOut << "\n#include <string>\n\nnamespace Zenvar::SessionTables\n{\n\n"
               << wrappers.str()
               << "ClientRequest Wrap(::fbs::networking::socket::ClientServiceType service, uint8_t tag,\n"
               << "                   flatbuffers::uoffset_t offset, FlatBufferBuilderPtr fbb)\n{\n"
               << "    switch (service)\n    {\n"
               << wrapSwitch.str() << "    default:\n"
               << "        throw NotImplementedException(std::string(\"The client sends no content on service '\") "
                  "+\n"
               << "                                      "
                  "::fbs::networking::socket::EnumNameClientServiceType(service) + \"'\");\n"
               << "    }\n}\n\n} // namespace Zenvar::SessionTables\n";

    std::ostringstream dispatchOut;
    dispatchOut << "// Generated at build time from the content unions of the wire schema. Do not edit.\n"
                << "#pragma once\n\n#include \"protocol/Schema.h\"\n\n#include <cstdint>\n\n"
                << "namespace Zenvar::SessionTables\n{\n\n"
                << "// Server side: for the member of `tag`, calls visitor.Visit<Table, RoomEvent>(),\n"
                << "// RoomEvent being true for the room services' events that the room filter\n"
                << "// applies to; false for NONE and any value that names no member.\n\n"
                << server.str()
                << "// For a service with content, calls visitor.Service<ContentTable>(); false for\n"
                << "// any other service type.\n"
                << "template <class V> bool VisitServerService(::fbs::networking::socket::ServerServiceType "
                   "type, V& visitor)\n{\n    switch (type)\n    {\n"
                << serviceSwitch.str() << "    default:\n        return false;\n    }\n}\n\n"
                << "} // namespace Zenvar::SessionTables\n";

    if (!WriteIfChanged(outDir / "ClientRoutes.h", routesOut.str()) ||
        !WriteIfChanged(outDir / "ClientContent.cpp", contentOut.str()) ||
        !WriteIfChanged(outDir / "ServerDispatch.h", dispatchOut.str()))
    {
        std::cerr << "cannot write into " << outDir << "\n";
        return 1;
    }
    return 0;
}
