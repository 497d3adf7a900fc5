/*
 * Packs a folder into one archive bundle and provides the command line for it. RunPacker turns the
 * arguments into options and two paths, then calls PackFolder, which lists the files, sorts their
 * names and writes them one by one. Errors travel as exceptions up to RunPacker, which turns them
 * into a message and an exit code.
 */
#include "FolderPacker.h"

#include "assets/ArchiveBundleWriter.h"
#include "assets/AtomicFileWriter.h"
#include "assets/FileStream.h"
#include "core/HashBuilder.h"
#include "core/ObjectId.h"
#include "core/StreamExtensions.h"
#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace Zenvar::Tools
{

namespace
{
// Tests each component, so "a/.git/config" is hidden through its middle part while "a/b.txt" is
// not. The path must be relative, or a dotted folder above the packed one would hide everything.
bool Hidden(const std::filesystem::path& relative)
{
    return std::any_of(relative.begin(), relative.end(),
                       [](const std::filesystem::path& part) { return part.string().rfind('.', 0) == 0; });
}
} // namespace

size_t PackFolder(const std::filesystem::path& folder, const std::filesystem::path& output,
                  const PackOptions& options)
{
    if (!std::filesystem::is_directory(folder))
        throw ArgumentException("'" + folder.string() + "' is not a folder");
    std::vector<std::string> names;
    for (auto& item : std::filesystem::recursive_directory_iterator(folder))
    {
        if (!item.is_regular_file())
            continue;
        auto relative = item.path().lexically_relative(folder);
        if (!Hidden(relative))
            names.push_back(relative.generic_string());
    }
    // Directory iteration has no specified order; sorting makes the entry order depend on the
    // names alone.
    std::sort(names.begin(), names.end());

    {
        // The names were collected before this file is opened, so it cannot list itself. The
        // writer is declared after the file whose stream it uses and is therefore destroyed first.
        AtomicFileWriter file(output.string());
        Assets::ArchiveBundleWriter writer(file.Stream(), options.ArchiveType, options.ArchiveVersion, true);
        for (auto& name : names)
        {
            auto input = FileStream::OpenRead((folder / name).string());
            auto data = StreamExtensions::ReadAllBytes(*input, -1);
            input->Dispose();
            // The id is hashed from the relative name, so moving the source folder does not change
            // it.
            writer.WriteFile(ObjectId(HashBuilder::Hash(name)).ToString(), name, data, options.EntryType,
                             options.EntryVersion, options.Compress);
        }
        // The archive must be finished before Commit puts it in place. An exception earlier in the
        // block skips both calls.
        writer.Dispose();
        file.Commit();
    }
    return names.size();
}

int RunPacker(const std::vector<std::string>& arguments)
{
    PackOptions options;
    std::vector<std::string> paths;
    auto number = [](const std::string& text, uint32_t max)
    {
        // stoul stops at the first character that is no digit, so "12x" gives used = 2 against a
        // size of 3 and is refused. For a limit of 255, "300" is refused by the range test.
        size_t used = 0;
        unsigned long value = std::stoul(text, &used, 10);
        if (used != text.size() || value > max)
            throw ArgumentException("'" + text + "' is not a number from 0 to " + std::to_string(max));
        return static_cast<uint32_t>(value);
    };
    try
    {
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            const std::string& arg = arguments[i];
            // An option that needs a value but comes last fails its own branch and ends in the one
            // for unknown options.
            bool hasValue = i + 1 < arguments.size();
            if (arg == "--compress")
                options.Compress = true;
            else if (arg == "--type" && hasValue)
                options.EntryType = static_cast<Assets::AssetType>(number(arguments[++i], 255));
            else if (arg == "--version" && hasValue)
                options.EntryVersion = number(arguments[++i], UINT32_MAX);
            else if (arg == "--archive-type" && hasValue)
                options.ArchiveType = static_cast<Assets::AssetType>(number(arguments[++i], 255));
            else if (arg == "--archive-version" && hasValue)
                options.ArchiveVersion = number(arguments[++i], UINT32_MAX);
            else if (arg.rfind("--", 0) == 0)
                throw ArgumentException("unknown option '" + arg + "'");
            else
                paths.push_back(arg);
        }
        // Paths count by position, the folder first and the output second, and options may stand
        // between them.
        if (paths.size() != 2)
            throw ArgumentException("a folder and an output file are needed");
        size_t count = PackFolder(paths[0], paths[1], options);
        std::cout << "zenvar_packer: " << count << " entries written to " << paths[1] << "\n";
        return 0;
    }
    catch (const std::exception& e)
    {
        std::cerr << "zenvar_packer: " << e.what() << "\n"
                  << "usage: zenvar_packer [--compress] [--type N] [--version N] [--archive-type N] "
                     "[--archive-version N] FOLDER OUTPUT\n";
        return 2;
    }
}

} // namespace Zenvar::Tools
