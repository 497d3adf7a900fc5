/*
 * Loads a FlatBuffers binary schema and reports how it differs from expected declarations given as
 * text. The constructor verifies the bytes and keeps a pointer into them, so callers must see
 * Loaded() return true before calling Check() or Schema(). Check() walks the text line by line: a
 * heading opens a table or is compared at once as an enum or union, and field lines go to the
 * table opened last. Mismatches are appended to one shared error list, which Check() clears at its
 * start and returns at its end. The comparison runs from the text to the schema, so a schema table
 * that no block names is not reported.
 */
#pragma once

// Compares the generated binary schema with a table of expected values written
// in a small text form, one declaration per block:
//
//   table fbs.user.Pose
//     0 AnimationId string required
//     1 FrameTime float
//     2 FaceDirection fbs.geometry.IsoDirection
//     4 Version uint = 100
//     7 RecentMembers deprecated          (a kept slot of no fixed type)
//     1 Content union fbs.x.AnyContent     (its tag is checked in the slot below)
//   enum fbs.user.Gender byte: Unknown 0, Male 1, Female 2
//   union fbs.x.AnyContent: Member 1, pin_Other 2 fbs.x.pin.Other
//
// Types: bool byte ubyte short ushort int uint long ulong float double string,
// [T] for a vector, or the qualified name of a table or enum. A union member
// without a type is the table of the member's name in the union's namespace.
// Every slot of a table that the text does not list must be a deprecated
// placeholder. Field names are compared ignoring case and underscores (the
// schema writes some of them in snake case).

#include <flatbuffers/reflection_generated.h>
#include "protocol/Schema.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace Zenvar::Tests
{

// Holds one loaded schema and can compare it with any number of texts, one after another. The
// const methods still write to the shared error list, so two Check() calls on the same object must
// not overlap.
class SchemaChecker
{
public:
    // Failure to load does not throw here: a file that cannot be opened, an empty file and bytes
    // that fail verification all leave the schema pointer null, which Loaded() reports.
    explicit SchemaChecker(const std::string& path)
    {
        // Binary mode matters because the schema is raw data; newline translation on some
        // platforms would shift or drop bytes and break the offsets inside.
        std::ifstream in(path, std::ios::binary);
        _bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // The verifier only looks at the bytes, so it must be built after they are read and the
        // vector must not change afterwards.
        flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t*>(_bytes.data()), _bytes.size());
        // Verification has to come before GetSchema, which merely casts the start of the buffer;
        // the accessors used later follow stored offsets without bounds checks of their own.
        if (!_bytes.empty() && reflection::VerifySchemaBuffer(verifier))
            _schema = reflection::GetSchema(_bytes.data());
    }

    // Has to be checked before Schema() or Check(), since both dereference the pointer without
    // testing it.
    bool Loaded() const { return _schema != nullptr; }
    // The reference points into the bytes owned by this checker and is valid no longer than the
    // checker itself.
    const reflection::Schema& Schema() const { return *_schema; }

    // Every difference between the schema and the expected text, one per line.
    std::vector<std::string> Check(std::string_view expected) const
    {
        // Clearing first keeps the results of an earlier call on the same checker out of this one.
        _errors.clear();
        std::istringstream lines{std::string(expected)};
        std::string line;
        // Null before the first table, after an enum or union heading, and while the current block
        // names a table the schema lacks; inTable tells the last case from the others.
        const reflection::Object* table = nullptr;
        std::string tableName;
        // Stays true for a table that was not found. Its field lines are then skipped quietly, so
        // a missing table gives one error instead of one more for each field.
        bool inTable = false;
        // Slots the current block has accounted for, including union tags that have no line of
        // their own. CheckUnlisted looks at the keys only.
        std::map<int, std::string> listed;
        // Closes the current table by looking for live slots the text left out. This can only be
        // done once the whole block has been read, because the slots are collected line by line.
        auto finishTable = [&]
        {
            if (table)
                CheckUnlisted(*table, tableName, listed);
            // Resetting makes a second call harmless, for example at the end of the text after a
            // final enum heading has already closed the table.
            table = nullptr;
            listed.clear();
        };
        while (std::getline(lines, line))
        {
            // Splitting on whitespace makes indentation irrelevant and also drops a trailing
            // carriage return.
            const auto words = Split(line);
            // A blank line or a '#' line does not end a table block. Reading words[0][0] is valid
            // because Split yields no empty words.
            if (words.empty() || words[0][0] == '#')
                continue;
            // Field lines begin with a slot number, so they cannot be confused with the heading
            // keywords.
            if (words[0] == "table")
            {
                // Must run before tableName and table are replaced: the lambda captures them by
                // reference and would otherwise check the new table against the old slots.
                finishTable();
                inTable = true;
                // at() throws std::out_of_range when the heading has no name, so a malformed text
                // stops the check instead of passing.
                tableName = words.at(1);
                // The key of a schema object is its fully qualified name, such as fbs.user.Pose,
                // so the text must spell out the namespace.
                table = _schema->objects()->LookupByKey(tableName.c_str());
                if (!table)
                    Error(tableName + ": table missing");
                else if (table->is_struct())
                    Error(tableName + ": is a struct");
            }
            else if (words[0] == "enum" || words[0] == "union")
            {
                // An enum or union may stand between tables; its heading ends the table before it,
                // so that table's unlisted slots are reported first.
                finishTable();
                // From here a field line is reported as outside a table until the next table
                // heading.
                inTable = false;
                // The whole line is passed on because both functions split it at the colon and
                // then at commas. A member list must therefore stay on one line, however long it
                // gets.
                words[0] == "enum" ? CheckEnum(line) : CheckUnion(line);
            }
            else if (table)
                CheckField(*table, tableName, words, listed);
            else if (!inTable)
                Error("field outside a table: " + line);
        }
        // The last table has no following heading to close it; without this call its unlisted
        // slots would go unreported.
        finishTable();
        // Returns a copy, so the result outlives the next Check() call.
        return _errors;
    }

    // Maps both spellings of a name to one form: "AnimationId" and "animation_id" both become
    // "animationid". Two names that differ only in case or underscores therefore count as equal.
    static std::string Normalized(std::string_view name)
    {
        std::string result;
        // The cast to unsigned char is needed because std::tolower has undefined behaviour for
        // negative values other than EOF, which a plain char may hold.
        for (char c : name)
            if (c != '_')
                result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return result;
    }

private:
    // Stream extraction skips runs of whitespace, so a blank line gives an empty vector and the
    // words themselves are never empty.
    static std::vector<std::string> Split(const std::string& line)
    {
        std::istringstream in(line);
        std::vector<std::string> words;
        std::string word;
        while (in >> word)
            words.push_back(word);
        return words;
    }

    // Translates a type word into its base type. An empty result means the word is not built in,
    // and TypeMismatch then tries it as an enum and after that as a table. "string" is included
    // because it too is identified by its base type alone.
    static std::optional<reflection::BaseType> ScalarType(const std::string& name)
    {
        // Built once on the first call and shared by later ones. A new built-in type word needs an
        // entry here, or it would be taken for a table name.
        static const std::map<std::string, reflection::BaseType> types = {
            {"bool", reflection::Bool},   {"byte", reflection::Byte},     {"ubyte", reflection::UByte},
            {"short", reflection::Short}, {"ushort", reflection::UShort}, {"int", reflection::Int},
            {"uint", reflection::UInt},   {"long", reflection::Long},     {"ulong", reflection::ULong},
            {"float", reflection::Float}, {"double", reflection::Double}, {"string", reflection::String}};
        auto found = types.find(name);
        if (found == types.end())
            return std::nullopt;
        return found->second;
    }

    // Const because _errors is mutable. Messages keep the order in which the differences are
    // found, and tests that look at the first message depend on that order.
    void Error(const std::string& message) const { _errors.push_back(message); }

    // Finds a field by its slot id with a linear scan, since the schema keeps a table's fields
    // sorted by name and not by id. Returns null when no field has the slot, which includes the
    // slot -1 that CheckField asks for when a union is listed at slot 0.
    const reflection::Field* FieldAt(const reflection::Object& table, int slot) const
    {
        for (const auto* field : *table.fields())
            if (field->id() == slot)
                return field;
        return nullptr;
    }

    // An index of -1 marks a type that refers to no enum. The "?" returned for it, or for an index
    // past the end, equals no qualified name, so callers can compare the result directly. Unions
    // are kept in this same list.
    std::string EnumName(int index) const
    {
        return index >= 0 && index < static_cast<int>(_schema->enums()->size())
                   ? _schema->enums()->Get(index)->name()->str()
                   : "?";
    }

    // Object indexes count in a separate list from enum indexes. Whether a type's index belongs
    // here or in EnumName depends on its base type, so callers must pick the right one: objects
    // for Obj and for union members, enums for integers, unions and tags.
    std::string ObjectName(int index) const
    {
        return index >= 0 && index < static_cast<int>(_schema->objects()->size())
                   ? _schema->objects()->Get(index)->name()->str()
                   : "?";
    }

    // Checks one named type (not a vector) against a base type and index.
    std::string TypeMismatch(const std::string& expected, reflection::BaseType base, int index) const
    {
        // An enum field is stored as an integer with an enum index. Comparing base types alone
        // would let "ubyte" pass for a field of type fbs.user.UserBadge; the index test rejects
        // it.
        if (auto scalar = ScalarType(expected))
        {
            if (base != *scalar || (index >= 0 && *scalar != reflection::String))
                return "type is not " + expected;
            return {};
        }
        // Both halves are needed: the base type shows that the storage width agrees, and the index
        // shows that it is this enum and not another one with the same width.
        if (const auto* enumeration = _schema->enums()->LookupByKey(expected.c_str()))
        {
            if (base != enumeration->underlying_type()->base_type() || EnumName(index) != expected)
                return "type is not the enum " + expected;
            return {};
        }
        if (base != reflection::Obj || ObjectName(index) != expected)
            return "type is not the table " + expected;
        return {};
    }

    // Compares one field line with the slot it names. Apart from a missing or deprecated slot, a
    // difference does not end the check, so one line can produce several errors: name first, then
    // type, then required mark, then default.
    void CheckField(const reflection::Object& table, const std::string& tableName,
                    const std::vector<std::string>& words, std::map<int, std::string>& listed) const
    {
        // The first word is the slot number, and it alone selects the field; the name is only
        // compared afterwards. A field that moved to another slot is thus noticed even if its name
        // and type are unchanged.
        const int slot = std::atoi(words.at(0).c_str());
        const std::string& name = words.at(1);
        const std::string where = tableName + " slot " + words[0] + " " + name + ": ";
        // Recorded before any comparison, so a slot with a wrong name or type is not reported a
        // second time as unlisted.
        listed[slot] = name;
        const auto* field = FieldAt(table, slot);
        if (!field)
            return Error(where + "missing");
        // The check goes on after a wrong name, because the type or default at that slot may
        // differ as well.
        if (Normalized(field->name()->str()) != Normalized(name))
            Error(where + "named " + field->name()->str());
        const std::string kind = words.size() > 2 ? words[2] : "";
        // For a kept slot only the name and the deprecated mark are compared. Returning here
        // leaves its type, required mark and default unchecked.
        if (kind == "deprecated")
        {
            if (!field->deprecated())
                Error(where + "not deprecated");
            return;
        }
        // Any other kind describes a live field, so a slot that was retired in the schema but not
        // in the text shows up here.
        if (field->deprecated())
            Error(where + "deprecated");
        // Index of the first word after the type. It is 3 for "1 OsVersion string required" and
        // moves to 4 for a union, whose name takes up words[3].
        size_t next = 3;
        const auto* type = field->type();
        // FlatBuffers stores a union field as two slots, the value and, one below it, the tag that
        // says which member is present. The line gives only the value slot, and this branch covers
        // both.
        if (kind == "union")
        {
            const std::string unionName = words.at(3);
            next = 4;
            if (type->base_type() != reflection::Union || EnumName(type->index()) != unionName)
                Error(where + "not the union " + unionName);
            // For "1 Content union fbs.user.AnyUserFeature" this fetches slot 0.
            const auto* tag = FieldAt(table, slot - 1);
            // Marks the tag slot as accounted for. Without it, CheckUnlisted would report the live
            // tag field as not expected.
            listed[slot - 1] = name + "_type";
            // The tag must exist, have the tag base type, refer to the same union and be named
            // after the value field: "Content" plus "Type" normalizes to "contenttype", as
            // "content_type" does.
            if (!tag || tag->type()->base_type() != reflection::UType ||
                EnumName(tag->type()->index()) != unionName ||
                Normalized(tag->name()->str()) != Normalized(name + "Type"))
                Error(where + "no tag of " + unionName + " in the slot below");
        }
        else if (kind.size() > 2 && kind.front() == '[' && kind.back() == ']')
        {
            // A vector's own base type says nothing about its contents. The element type is held
            // separately, while the index describes the element: for "[fbs.item.ColorTag]" the
            // element is a byte and the index leads to the enum.
            if (type->base_type() != reflection::Vector)
                Error(where + "not a vector");
            else if (auto mismatch =
                         TypeMismatch(kind.substr(1, kind.size() - 2), type->element(), type->index());
                     !mismatch.empty())
                Error(where + "element " + mismatch);
        }
        else if (auto mismatch = TypeMismatch(kind, type->base_type(), type->index()); !mismatch.empty())
            Error(where + mismatch);

        bool required = false;
        std::optional<std::string> defaultValue;
        // Reads the optional words after the type, in any order. The equals sign must stand alone:
        // "= 100" is a default, but "=100" falls through to the error, as does an equals sign with
        // nothing after it.
        for (size_t i = next; i < words.size(); ++i)
        {
            if (words[i] == "required")
                required = true;
            else if (words[i] == "=" && i + 1 < words.size())
                defaultValue = words[++i];
            else
                Error(where + "cannot read '" + words[i] + "'");
        }
        // The mark is read from the field's "builder_required" attribute, whose presence counts
        // and whose value is ignored. The attribute list is null for a field that has none, hence
        // the first test.
        const bool marked = field->attributes() && field->attributes()->LookupByKey("builder_required");
        // Compared both ways, so a mark that was added to the schema is reported just like one
        // that was removed.
        if (marked != required)
            Error(where + (required ? "not marked required" : "marked required"));
        // The reflection data keeps floating-point defaults apart from integer ones, so the two
        // need separate branches. A line without a default expects 0, which means a nonzero
        // default in the schema has to be written in the text.
        if (type->base_type() == reflection::Float || type->base_type() == reflection::Double)
        {
            const double expectedValue = defaultValue ? std::atof(defaultValue->c_str()) : 0.0;
            if (field->default_real() != expectedValue)
                Error(where + "default " + std::to_string(field->default_real()));
        }
        else if (type->base_type() <= reflection::Double)
        {
            long long expectedValue = 0;
            // Booleans are stored as 1 and 0, so the words true and false are translated. An enum
            // default must be given as its number, since std::atoll turns a member name into 0.
            if (defaultValue)
                expectedValue = *defaultValue == "true"    ? 1
                                : *defaultValue == "false" ? 0
                                                           : std::atoll(defaultValue->c_str());
            if (field->default_integer() != expectedValue)
                Error(where + "default " + std::to_string(field->default_integer()));
        }
        else if (defaultValue)
            Error(where + "a default on a field that has none");
    }

    // Looks at the table from the schema's side, catching fields that were added without a line in
    // the text. The loop visits only fields that exist, so for fbs.user.User, whose block goes
    // from 7 to 9, a field in slot 8 must be deprecated.
    void CheckUnlisted(const reflection::Object& table, const std::string& tableName,
                       const std::map<int, std::string>& listed) const
    {
        for (const auto* field : *table.fields())
        {
            if (!listed.count(field->id()) && !field->deprecated())
                Error(tableName + " slot " + std::to_string(field->id()) + " " + field->name()->str() +
                      ": not expected (unused slots are deprecated placeholders)");
        }
    }

    // Cuts a comma-separated list into a name and the remaining words: "Male 1" becomes {"Male",
    // "1"}, and "pin_Other 2 fbs.x.pin.Other" becomes {"pin_Other", "2 fbs.x.pin.Other"}.
    // CheckValues splits the second part again.
    static std::vector<std::pair<std::string, std::string>> Members(const std::string& list)
    {
        std::vector<std::pair<std::string, std::string>> members;
        std::istringstream in(list);
        std::string item;
        while (std::getline(in, item, ','))
        {
            auto words = Split(item);
            // Skips the empty item left by a doubled comma or by a comma followed only by spaces.
            if (words.empty())
                continue;
            std::string rest;
            // Starts at 1 because word 0 is the member name, and puts a single space between words
            // so they can be separated again later.
            for (size_t i = 1; i < words.size(); ++i)
                rest += (i > 1 ? " " : "") + words[i];
            members.emplace_back(words[0], rest);
        }
        return members;
    }

    // Expects the words enum, name and underlying type before the colon. A wrong underlying type
    // is reported and the values are still compared, whereas a missing enum or a union of that
    // name ends the check.
    void CheckEnum(const std::string& line) const
    {
        const auto colon = line.find(':');
        // Only the part before the colon is split, which keeps the last heading word free of the
        // colon.
        const auto head = Split(line.substr(0, colon));
        const std::string& name = head.at(1);
        const auto* enumeration = _schema->enums()->LookupByKey(name.c_str());
        if (!enumeration)
            return Error(name + ": enum missing");
        // The schema lists unions among its enums, so finding the name does not yet show that it
        // is a plain enum.
        if (enumeration->is_union())
            return Error(name + ": is a union");
        // Compares an optional with a base type. A word that ScalarType does not know yields an
        // empty optional, which equals no base type, so a misspelt type is reported too.
        if (ScalarType(head.at(2)) != enumeration->underlying_type()->base_type())
            Error(name + ": underlying type is not " + head[2]);
        CheckValues(*enumeration, name, Members(line.substr(colon + 1)), false);
    }

    // Like CheckEnum but without an underlying type in the heading; the values are compared
    // together with the table behind each member.
    void CheckUnion(const std::string& line) const
    {
        const auto colon = line.find(':');
        const std::string name = Split(line.substr(0, colon)).at(1);
        const auto* enumeration = _schema->enums()->LookupByKey(name.c_str());
        if (!enumeration)
            return Error(name + ": union missing");
        if (!enumeration->is_union())
            return Error(name + ": is not a union");
        CheckValues(*enumeration, name, Members(line.substr(colon + 1)), true);
    }

    // Takes the member list by value because the union case adds an entry to it. Differences are
    // reported in the order of the text, after any difference in count.
    void CheckValues(const reflection::Enum& enumeration, const std::string& name,
                     std::vector<std::pair<std::string, std::string>> members, bool isUnion) const
    {
        // Everything before the last dot, so fbs.user.AnyRegistrationType gives fbs.user, the
        // namespace assumed for members written without a table.
        const std::string ns = name.substr(0, name.rfind('.'));
        // FlatBuffers gives a union an implicit NONE member with value 0. It is added here, before
        // the sizes are compared, so the text leaves it out: one listed member matches two schema
        // values. An enum that has a NONE must list it.
        if (isUnion)
            members.insert(members.begin(), {"NONE", "0"});
        // The loop below starts from the text and cannot see members that exist only in the
        // schema; the count brings those to light.
        if (enumeration.values()->size() != members.size())
            Error(name + ": " + std::to_string(enumeration.values()->size()) + " values, expected " +
                  std::to_string(members.size()));
        for (const auto& [member, rest] : members)
        {
            const auto words = Split(rest);
            // at() throws when a member is written without a value, so an omitted number is not
            // silently read as 0.
            const long long value = std::atoll(words.at(0).c_str());
            const reflection::EnumVal* found = nullptr;
            // Searches by name, since the schema orders enum values by number. Unlike field names,
            // member names must match exactly, including case and underscores.
            for (const auto* candidate : *enumeration.values())
                if (candidate->name()->str() == member)
                    found = candidate;
            if (!found)
            {
                Error(name + ": no member " + member);
                // Nothing further can be compared for this member, and found is null past this
                // point.
                continue;
            }
            if (found->value() != value)
                Error(name + "." + member + ": value " + std::to_string(found->value()));
            // NONE stands for no value and has no table behind it.
            if (isUnion && member != "NONE")
            {
                // With no explicit table, RegistrationEmail in fbs.user.AnyRegistrationType is
                // taken as fbs.user.RegistrationEmail. A member whose table has another name or
                // namespace needs the qualified name as a third word.
                const std::string table = words.size() > 1 ? words[1] : ns + "." + member;
                // The member's type may be absent, so it is tested before its index is used to
                // look up the table name.
                if (!found->union_type() || ObjectName(found->union_type()->index()) != table)
                    Error(name + "." + member + ": not the table " + table);
            }
        }
    }

    // Owns the whole schema file. It must not be changed after loading, because _schema and
    // everything reached through it point into this storage.
    std::vector<char> _bytes;
    // Non-owning pointer into _bytes, set only when verification succeeds. Null is the sign of a
    // failed load.
    const reflection::Schema* _schema = nullptr;
    // Mutable so that the const check methods can add to it. Its contents belong to the latest
    // Check() call.
    mutable std::vector<std::string> _errors;
};

} // namespace Zenvar::Tests
