/*
 * Calls the native picture library through addresses looked up by name at run time. Each wrapper
 * asks Entry for its cached address; a miss goes to Bind, which gets the handle from Library, and
 * that opens the file Path names. Handle and addresses are shared by all threads as atomics, while
 * the configured path has a mutex. Once loaded, the library stays loaded, so a path must be set
 * before the first call.
 */
#include "native/interop/WorkersLibrary.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace Zenvar::Native
{

namespace
{

std::mutex s_pathMutex;
std::string s_path;
std::atomic<void*> s_library{nullptr};

// Each value is a slot in the address cache, and EntryCount must stay last because it sizes that
// array.
enum EntryIndex
{
    EntryImageLoad,
    EntryImageFree,
    EntryEncodeImage,
    EntryEncodeFree,
    EntrySvgLoad,
    EntrySvgFree,
    EntryRasterizeSVG,
    EntryRenderCharacterAtlas,
    EntryRenderCharacter,
    EntryCount
};
std::array<std::atomic<void*>, EntryCount> s_entries{};

void* Library()
{
    // The acquire pairs with the release in the exchange below, so a thread that sees the handle
    // also sees the finished load.
    if (void* library = s_library.load(std::memory_order_acquire))
        return library;
    const std::string path = WorkersLibrary::Path();
    // RTLD_NOW resolves the library's undefined functions here, so a missing dependency fails at
    // load and not in the middle of a later call. RTLD_LOCAL keeps its symbols out of the lookups
    // of other libraries.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        // Reading the error also clears it, so it is fetched once and kept.
        const char* error = dlerror();
        throw DllNotFoundException("Unable to load shared library 'ZenvarWorkers' (" + path +
                                   "): " + (error ? error : "unknown error"));
    }
    // Two threads may load at once; dlopen counts references, so the extra one is closed.
    void* expected = nullptr;
    // When another thread was first, the failed exchange writes that thread's handle into
    // expected. The strong form matters: a weak one may fail with expected still null, and null
    // would be returned.
    if (!s_library.compare_exchange_strong(expected, library, std::memory_order_acq_rel))
    {
        dlclose(library);
        return expected;
    }
    return library;
}

// The cast checks nothing, so F must match the native signature, and index and name must belong
// together. Threads that miss at the same time store the same address, so a plain store is enough.
template <class F> F* Entry(EntryIndex index, const char* name)
{
    void* address = s_entries[index].load(std::memory_order_acquire);
    if (address == nullptr)
    {
        address = WorkersLibrary::Bind(name);
        s_entries[index].store(address, std::memory_order_release);
    }
    return reinterpret_cast<F*>(address);
}

} // namespace

void WorkersLibrary::SetPath(const std::string& path)
{
    std::lock_guard lock(s_pathMutex);
    s_path = path;
}

std::string WorkersLibrary::Path()
{
    {
        std::lock_guard lock(s_pathMutex);
        // Returns a copy made under the lock. An empty setting counts as none, so the search goes
        // on to the environment, where an empty variable is skipped as well.
        if (!s_path.empty())
            return s_path;
    }
    if (const char* env = std::getenv("ZENVAR_WORKERS_LIBRARY"); env != nullptr && *env != '\0')
        return env;
    return ZENVAR_WORKERS_LIBRARY_PATH;
}

// Looks the name up on each call; the caching is done by Entry.
void* WorkersLibrary::Bind(const char* name)
{
    void* library = Library();
    dlerror();
    void* address = dlsym(library, name);
    if (address == nullptr)
        throw EntryPointNotFoundException(std::string("Unable to find an entry point named '") + name +
                                          "' in shared library 'ZenvarWorkers'.");
    return address;
}

NativeImageData* WorkersLibrary::ImageLoad(const uint8_t* bytes, int32_t size)
{
    return Entry<NativeImageData*(const uint8_t*, int32_t)>(EntryImageLoad, "ImageLoad")(bytes, size);
}

void WorkersLibrary::ImageFree(NativeImageData* data)
{
    Entry<void(NativeImageData*)>(EntryImageFree, "ImageFree")(data);
}

EncodedImage* WorkersLibrary::EncodeImage(const uint8_t* bytes, uint32_t size, uint32_t maxSize, uint32_t encoding)
{
    return Entry<EncodedImage*(const uint8_t*, uint32_t, uint32_t, uint32_t)>(EntryEncodeImage, "EncodeImage")(
        bytes, size, maxSize, encoding);
}

void WorkersLibrary::EncodeFree(EncodedImage* image)
{
    Entry<void(EncodedImage*)>(EntryEncodeFree, "EncodeFree")(image);
}

void* WorkersLibrary::SvgLoad(const char* svg, SvgRect* rect, int32_t* estimatedSizeInBytes)
{
    return Entry<void*(const char*, SvgRect*, int32_t*)>(EntrySvgLoad, "SvgLoad")(svg, rect, estimatedSizeInBytes);
}

void WorkersLibrary::SvgFree(void* svg)
{
    Entry<void(void*)>(EntrySvgFree, "SvgFree")(svg);
}

NativeImageData* WorkersLibrary::RasterizeSVG(const RasterizeLayer* layers, int32_t layerCount, int32_t width,
                                              int32_t height, int32_t padding, int32_t scale)
{
    // Checked before the library is touched: 32 swaps pass, 33 throw and nothing is drawn. A null
    // array skips the check and is passed on as it is.
    for (int32_t i = 0; i < layerCount && layers != nullptr; ++i)
        if (layers[i].PaletteSwapCount > MaxColorSwaps)
            throw ArgumentOutOfRangeException("A layer holds " + std::to_string(layers[i].PaletteSwapCount) +
                                              " colour swaps; at most 32 are allowed");
    return Entry<NativeImageData*(const RasterizeLayer*, int32_t, int32_t, int32_t, int32_t, int32_t)>(
        EntryRasterizeSVG, "RasterizeSVG")(layers, layerCount, width, height, padding, scale);
}

NativeImageData* WorkersLibrary::RenderCharacterAtlas(RenderGroup* groups, int32_t groupCount,
                                                      const RenderAttachment* attachments, int32_t attachmentCount,
                                                      int32_t scale)
{
    // The same limit as for layers, applied to each attachment before the call.
    for (int32_t i = 0; i < attachmentCount && attachments != nullptr; ++i)
        if (attachments[i].ColorSwapCount > MaxColorSwaps)
            throw ArgumentOutOfRangeException("An attachment holds " + std::to_string(attachments[i].ColorSwapCount) +
                                              " colour swaps; at most 32 are allowed");
    return Entry<NativeImageData*(RenderGroup*, int32_t, const RenderAttachment*, int32_t, int32_t)>(
        EntryRenderCharacterAtlas, "RenderCharacterAtlas")(groups, groupCount, attachments, attachmentCount, scale);
}

NativeImageData* WorkersLibrary::RenderCharacter(const RenderOptions* options)
{
    return Entry<NativeImageData*(const RenderOptions*)>(EntryRenderCharacter, "RenderCharacter")(options);
}

SvgHandle::SvgHandle(const std::string& svg)
{
    // The call fills the rectangle and the estimate through the pointers. If it returns null the
    // constructor throws and the destructor does not run, but there is no document to free.
    _handle = WorkersLibrary::SvgLoad(svg.c_str(), &_rect, &_estimate);
    if (_handle == nullptr)
        throw ArgumentException("The text is not an SVG document the picture library can read");
}

SvgHandle& SvgHandle::operator=(SvgHandle&& other) noexcept
{
    if (this != &other)
    {
        // The document held so far is freed first, or it would leak. The self-check above keeps
        // this from freeing the very document about to be taken.
        Reset();
        // The source is left null, so its destructor frees nothing.
        _handle = std::exchange(other._handle, nullptr);
        _rect = other._rect;
        _estimate = other._estimate;
    }
    return *this;
}

} // namespace Zenvar::Native
