// Build-time step of localization: writes localization/Strings.h, the named text
// keys of the program, from the key list of the localization database, so that the
// constants and the key table can never disagree. Field i names key i; a key that
// is a C++ keyword gets a trailing "_" in its field name only.
//
// Usage: zenvar_strings_generator <database.json> <output header>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace
{

// The keywords and alternative tokens of C++20, which cannot name a field.
const std::set<std::string> Keywords = {
    "alignas",      "alignof",     "and",          "and_eq",      "asm",         "auto",
    "bitand",       "bitor",       "bool",         "break",       "case",        "catch",
    "char",         "char8_t",     "char16_t",     "char32_t",    "class",       "compl",
    "concept",      "const",       "consteval",    "constexpr",   "constinit",   "const_cast",
    "continue",     "co_await",    "co_return",    "co_yield",    "decltype",    "default",
    "delete",       "do",          "double",       "dynamic_cast", "else",       "enum",
    "explicit",     "export",      "extern",       "false",       "float",       "for",
    "friend",       "goto",        "if",           "inline",      "int",         "long",
    "mutable",      "namespace",   "new",          "noexcept",    "not",         "not_eq",
    "nullptr",      "operator",    "or",           "or_eq",       "private",     "protected",
    "public",       "register",    "reinterpret_cast", "requires", "return",     "short",
    "signed",       "sizeof",      "static",       "static_assert", "static_cast", "struct",
    "switch",       "template",    "this",         "thread_local", "throw",      "true",
    "try",          "typedef",     "typeid",       "typename",    "union",       "unsigned",
    "using",        "virtual",     "void",         "volatile",    "wchar_t",     "while",
    "xor",          "xor_eq",
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: " << argv[0] << " <database.json> <output header>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in)
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    nlohmann::json database;
    try
    {
        database = nlohmann::json::parse(in);
    }
    catch (const std::exception& e)
    {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    const auto keys = database.find("keys");
    if (keys == database.end() || !keys->is_array())
    {
        std::cerr << argv[1] << " has no key list\n";
        return 1;
    }

    static const std::regex identifier(R"([A-Za-z_][A-Za-z0-9_]*)");
    std::set<std::string> fields;
    std::ostringstream body;
    int index = 0;
    for (const auto& key : *keys)
    {
        if (!key.is_string() || !std::regex_match(key.get<std::string>(), identifier))
        {
            std::cerr << argv[1] << ": key " << index << " cannot name a field: " << key.dump() << "\n";
            return 1;
        }
        const auto text = key.get<std::string>();
        const bool keyword = Keywords.count(text) != 0;
        const auto field = keyword ? text + "_" : text;
        if (!fields.insert(field).second)
        {
            std::cerr << argv[1] << ": two keys name the field " << field << "\n";
            return 1;
        }
        body << "    static constexpr LocalizedString " << field << "{" << index << "};";
        if (keyword)
            body << " // key \"" << text << "\"";
        body << "\n";
        ++index;
    }

    std::ostringstream out;
    out << "// Generated at build time from resources/localization/database.json. Do not edit.\n"
        << "#pragma once\n\n#include \"localization/LocalizedString.h\"\n\n#include <cstdint>\n\n"
        << "namespace Zenvar::Localization\n{\n\n"
        << "// The named text keys of the program, one per key of the key table and in its\n"
        << "// order: field i names key i. A key that is a C++ keyword has a trailing \"_\" in\n"
        << "// its field name only; the key is unchanged.\n"
        << "struct Strings\n{\n    static constexpr int32_t FieldCount = " << index << ";\n\n"
        << body.str() << "};\n\n} // namespace Zenvar::Localization\n";

    // Rewritten only when it changed, so that a database edit that leaves the keys
    // alone rebuilds nothing.
    const std::filesystem::path path(argv[2]);
    std::string before;
    {
        std::ifstream old(path, std::ios::binary);
        before.assign(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
    }
    if (before == out.str())
        return 0;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream result(path, std::ios::binary | std::ios::trunc);
    result << out.str();
    return result ? 0 : 1;
}
