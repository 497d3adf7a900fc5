// Arbitrary bytes as an archive bundle file: the table is read with and without
// names, then every entry of a modest size is opened and read to its end.

#include "assets/ArchiveBundle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <unistd.h>

namespace
{

volatile size_t g_sink;

const std::string& InputPath()
{
    static const std::string path = "/tmp/fuzz-zvab-" + std::to_string(::getpid()) + ".zvassets";
    return path;
}

void Read(bool filenames)
{
    std::shared_ptr<Zenvar::Assets::ArchiveBundle> bundle;
    try
    {
        bundle = Zenvar::Assets::ArchiveBundle::Open(InputPath(), filenames);
    }
    catch (const std::exception&)
    {
        return;
    }
    for (auto& entry : bundle->Entries())
    {
        g_sink = g_sink + entry->Name().size() + static_cast<size_t>(entry->AssetType());
        // Decoded sizes up to the reader's cap are legal; the fuzzer's time goes to smaller ones.
        if (entry->Size() > (1u << 20))
            continue;
        try
        {
            auto stream = entry->OpenRead();
            uint8_t buffer[4096];
            while (size_t n = stream->Read(buffer))
                g_sink = g_sink + n + buffer[0];
            stream->Dispose();
        }
        catch (const std::exception&)
        {
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Read(true);
    Read(false);
    return 0;
}
