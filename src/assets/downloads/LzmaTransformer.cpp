/*
 * Decodes a downloaded LZMA stream into its final file, block by block, within the memory and
 * output limits that the class sets. The target is committed only after the whole stream has
 * decoded, and an error reaches the caller after both files are let go.
 */
#include "assets/downloads/LzmaTransformer.h"

#include "assets/IFileManager.h"
#include "assets/downloads/PartialFile.h"
#include "core/CoreExceptions.h"
#include "core/Module.h"

#include "platform/compress/CompressionException.h"
#include "platform/compress/Lzma.h"

namespace Zenvar::Downloads
{

namespace
{

void Decode(Stream& input, Stream& output)
{
    try
    {
        Compress::Lzma::DecodeAlone([&](std::span<uint8_t> buffer) { return input.Read(buffer); },
                                    [&](std::span<const uint8_t> block) { output.Write(block); },
                                    Compress::DecodeLimits{.MemoryLimit = LzmaTransformer::MaxDecoderMemory,
                                                           .OutputCap = LzmaTransformer::MaxOutput});
    }
    catch (const Compress::CompressionException& e)
    {
        // Callers see only the invalid-data error for bad content; other exception types pass
        // through unchanged.
        throw InvalidDataException(e.what());
    }
}

} // namespace

Task<> LzmaTransformer::TransformAsync(std::string sourcePath, std::string targetPath)
{
    auto& files = Module<>::Get<IFileManager>();
    auto input = files.OpenRead(sourcePath);
    // Kept so that the input is disposed on success and failure alike before the error is
    // rethrown.
    std::exception_ptr failure;
    try
    {
        // The decoded file appears only once it is whole.
        PartialFile output(targetPath);
        Decode(*input, output.Stream());
        output.Commit();
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    input->Dispose();
    if (failure)
        std::rethrow_exception(failure);
    co_return;
}

} // namespace Zenvar::Downloads
