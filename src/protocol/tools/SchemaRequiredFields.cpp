// Build-time step of the schema pipeline: the generated table builders get the
// project's required-field check. For every table whose binary schema marks
// fields with (builder_required), the builder's Finish() calls
// Zenvar::Protocol::CheckRequiredFields with the vtable offsets of those fields.
//
// Usage: zenvar_schema_required <binary schema> <output directory> <generated headers...>
// Each header is written under its own name into the output directory.

#include <flatbuffers/reflection_generated.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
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

// Reads the whole file as raw bytes. A file that cannot be opened and one that is empty both come
// back as an empty vector: main() reports either as unreadable for an input, and for an output
// takes it as differing from the new text.
std::vector<char> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies one generated header to `out` with the check added to the Finish() of
// every builder whose table has required fields; records the tables it patched.
bool Patch(const char* path, const std::vector<char>& header,
           const std::map<std::string, std::vector<uint16_t>>& required, std::set<std::string>& patched,
           std::ostream& out)
{
    // The patterns follow the text layout of the generated code, down to the indentation and the
    // two spaces before a closing namespace's comment. Whole lines are matched, so a line laid out
    // differently passes through as ordinary text.
    static const std::regex openNamespace(R"(^namespace (\w+) \{$)");
    static const std::regex closeNamespace(R"(^\}  // namespace (\w+)$)");
    static const std::regex builder(R"(^struct (\w+)Builder \{$)");
    static const std::regex finish(R"(^    auto o = flatbuffers::Offset<(\w+)>\(end\);$)");

    std::istringstream lines(std::string(header.begin(), header.end()));
    std::vector<std::string> namespaces;
    // Dotted name of the builder whose Finish() is awaited, otherwise empty. It is spelled like
    // the schema's object names: inside namespaces a and b, struct FooBuilder gives a.b.Foo.
    std::string currentTable;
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
        // The line goes out before it is matched, so the check emitted below lands right after the
        // declaration of o, where end is already in scope.
        out << line << "\n";
        if (std::regex_match(line, match, openNamespace))
            namespaces.push_back(match[1]);
        else if (std::regex_match(line, match, closeNamespace))
        {
            // A closing line has to name the innermost open namespace; otherwise the dotted names
            // built from the stack would no longer match those of the schema.
            if (namespaces.empty() || namespaces.back() != match[1].str())
            {
                std::cerr << "unbalanced namespace " << match[1] << " in " << path << "\n";
                return false;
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
            // Cleared whether or not a check was written, so a builder gets at most one, and later
            // matching lines are ignored until the next builder opens.
            currentTable.clear();
        }
    }
    if (!includeWritten)
    {
        std::cerr << "no flatbuffers include in " << path << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: " << argv[0] << " <binary schema> <output directory> <generated headers...>\n";
        return 2;
    }
    const auto bfbs = ReadFile(argv[1]);
    if (bfbs.empty())
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    // The accessors below follow offsets stored in the data without checking them, so the buffer
    // has to pass verification first. The schema pointer refers into bfbs, which must stay alive
    // as long as it is used.
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(bfbs.data()), bfbs.size());
    if (!reflection::VerifySchemaBuffer(verifier))
    {
        std::cerr << argv[1] << " is not a binary schema\n";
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
            // The attribute counts by its presence; its value is not read. offset() is the field's
            // place in the vtable: 4 for field id 0, 6 for id 1, and so on.
            if (field->attributes() && field->attributes()->LookupByKey("builder_required"))
                offsets.push_back(field->offset());
        }
        if (!offsets.empty())
        {
            std::sort(offsets.begin(), offsets.end());
            required[object->name()->str()] = offsets;
        }
    }

    std::set<std::string> patched;
    const std::filesystem::path outDir(argv[2]);
    for (int i = 3; i < argc; ++i)
    {
        const auto header = ReadFile(argv[i]);
        if (header.empty())
        {
            std::cerr << "cannot read " << argv[i] << "\n";
            return 1;
        }
        std::ostringstream out;
        if (!Patch(argv[i], header, required, patched, out))
            return 1;
        // Rewritten only when it changed, so that an unchanged file's users are not rebuilt.
        const auto target = outDir / std::filesystem::path(argv[i]).filename();
        const auto text = out.str();
        const auto before = ReadFile(target.c_str());
        if (std::string(before.begin(), before.end()) == text)
            continue;
        std::ofstream result(target, std::ios::binary | std::ios::trunc);
        result << text;
        if (!result)
        {
            std::cerr << "cannot write " << target << "\n";
            return 1;
        }
    }
    // Runs after all headers because a table's builder may be in any of them. It catches a header
    // left off the command line, or builder text the patterns do not recognise, which would
    // otherwise leave a table without its check. The patched headers are already written by then.
    for (const auto& [table, offsets] : required)
    {
        if (!patched.count(table))
        {
            std::cerr << "no builder found for " << table << "\n";
            return 1;
        }
    }
    return 0;
}
