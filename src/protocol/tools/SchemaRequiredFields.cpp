// Build-time step of the schema pipeline: the generated table builders get the
// project's required-field check. For every table whose binary schema marks
// fields with (builder_required), the builder's Finish() calls
// Zenvar::Protocol::CheckRequiredFields with the vtable offsets of those fields.
//
// Usage: zenvar_schema_required <generated header> <binary schema> <output header>

#include <flatbuffers/reflection_generated.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

std::vector<char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " <generated header> <binary schema> <output header>\n";
        return 2;
    }
    const auto header = ReadFile(argv[1]);
    const auto bfbs = ReadFile(argv[2]);
    if (header.empty() || bfbs.empty())
    {
        std::cerr << "cannot read " << (header.empty() ? argv[1] : argv[2]) << "\n";
        return 1;
    }
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bfbs.data()), bfbs.size());
    if (!reflection::VerifySchemaBuffer(verifier))
    {
        std::cerr << argv[2] << " is not a binary schema\n";
        return 1;
    }
    const auto* schema = reflection::GetSchema(bfbs.data());

    std::map<std::string, std::vector<uint16_t>> required;
    for (const auto* object : *schema->objects())
    {
        if (!object->fields())
            continue;
        std::vector<uint16_t> offsets;
        for (const auto* field : *object->fields())
        {
            if (field->attributes() && field->attributes()->LookupByKey("builder_required"))
                offsets.push_back(field->offset());
        }
        if (!offsets.empty())
        {
            std::sort(offsets.begin(), offsets.end());
            required[object->name()->str()] = offsets;
        }
    }

    static const std::regex openNamespace(R"(^namespace (\w+) \{$)");
    static const std::regex closeNamespace(R"(^\}  // namespace (\w+)$)");
    static const std::regex builder(R"(^struct (\w+)Builder \{$)");
    static const std::regex finish(R"(^    auto o = flatbuffers::Offset<(\w+)>\(end\);$)");

    std::istringstream lines(std::string(header.begin(), header.end()));
    std::ostringstream out;
    std::vector<std::string> namespaces;
    std::string currentTable;
    std::set<std::string> patched;
    bool includeWritten = false;
    std::string line;
    std::smatch match;
    while (std::getline(lines, line))
    {
        if (!includeWritten && line.rfind("#include \"flatbuffers/flatbuffers.h\"", 0) == 0)
        {
            out << line << "\n#include \"protocol/RequiredFields.h\"\n";
            includeWritten = true;
            continue;
        }
        out << line << "\n";
        if (std::regex_match(line, match, openNamespace))
            namespaces.push_back(match[1]);
        else if (std::regex_match(line, match, closeNamespace))
        {
            if (namespaces.empty() || namespaces.back() != match[1].str())
            {
                std::cerr << "unbalanced namespace " << match[1] << " in " << argv[1] << "\n";
                return 1;
            }
            namespaces.pop_back();
        }
        else if (std::regex_match(line, match, builder))
        {
            currentTable.clear();
            for (const auto& ns : namespaces)
                currentTable += ns + ".";
            currentTable += match[1].str();
        }
        else if (std::regex_match(line, match, finish) && !currentTable.empty())
        {
            auto it = required.find(currentTable);
            if (it != required.end())
            {
                out << "    ::Zenvar::Protocol::CheckRequiredFields(fbb_, end, {";
                for (size_t i = 0; i < it->second.size(); ++i)
                    out << (i ? ", " : "") << it->second[i];
                out << "});\n";
                patched.insert(currentTable);
            }
            currentTable.clear();
        }
    }
    if (!includeWritten)
    {
        std::cerr << "no flatbuffers include in " << argv[1] << "\n";
        return 1;
    }
    for (const auto& [table, offsets] : required)
    {
        if (!patched.count(table))
        {
            std::cerr << "no builder found for " << table << " in " << argv[1] << "\n";
            return 1;
        }
    }

    std::ofstream result(argv[3], std::ios::binary | std::ios::trunc);
    result << out.str();
    return result ? 0 : 1;
}
