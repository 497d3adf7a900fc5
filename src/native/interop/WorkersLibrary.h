#pragma once

#include "native/interop/WorkersRecords.h"
#include "platform/base/Exceptions.h"

#include <cstdint>
#include <string>
#include <utility>

namespace Zenvar::Native
{

// The native library or one of its entry points could not be found; nothing is
// cached, so a later call tries again.
class DllNotFoundException : public Exception
{
public:
    explicit DllNotFoundException(std::string message) : Exception(std::move(message)) {}
};

class EntryPointNotFoundException : public Exception
{
public:
    explicit EntryPointNotFoundException(std::string message) : Exception(std::move(message)) {}
};

// The app's native picture library, loaded on first use and bound by name; each
// entry point is looked up once and cached. Safe to call from any thread.
class WorkersLibrary
{
public:
    // Where the library is loaded from: the setting given here, else the
    // environment's ZENVAR_WORKERS_LIBRARY, else the file built with the app.
    static void SetPath(const std::string& path);
    static std::string Path();

    static NativeImageData* ImageLoad(const uint8_t* bytes, int32_t size);
    static void ImageFree(NativeImageData* data);
    static EncodedImage* EncodeImage(const uint8_t* bytes, uint32_t size, uint32_t maxSize, uint32_t encoding);
    static void EncodeFree(EncodedImage* image);
    static void* SvgLoad(const char* svg, SvgRect* rect, int32_t* estimatedSizeInBytes);
    static void SvgFree(void* svg);
    static NativeImageData* RasterizeSVG(const RasterizeLayer* layers, int32_t layerCount, int32_t width,
                                         int32_t height, int32_t padding, int32_t scale);
    static NativeImageData* RenderCharacterAtlas(RenderGroup* groups, int32_t groupCount,
                                                 const RenderAttachment* attachments, int32_t attachmentCount,
                                                 int32_t scale);
    static NativeImageData* RenderCharacter(const RenderOptions* options);

    // The address of an entry point, binding it on first use.
    static void* Bind(const char* name);
};

// Owns one picture record of the library and frees it exactly once; move-only.
class NativeImageHandle
{
public:
    NativeImageHandle() = default;
    explicit NativeImageHandle(NativeImageData* data) : _data(data) {}
    ~NativeImageHandle() { Reset(); }
    NativeImageHandle(NativeImageHandle&& other) noexcept : _data(other._data) { other._data = nullptr; }
    NativeImageHandle& operator=(NativeImageHandle&& other) noexcept
    {
        if (this != &other)
        {
            Reset();
            _data = other._data;
            other._data = nullptr;
        }
        return *this;
    }
    NativeImageHandle(const NativeImageHandle&) = delete;
    NativeImageHandle& operator=(const NativeImageHandle&) = delete;

    const NativeImageData* Get() const { return _data; }
    const NativeImageData* operator->() const { return _data; }
    explicit operator bool() const { return _data != nullptr; }
    void Reset()
    {
        if (_data != nullptr)
            WorkersLibrary::ImageFree(std::exchange(_data, nullptr));
    }

private:
    NativeImageData* _data = nullptr;
};

// Owns one parsed SVG document of the library; move-only.
class SvgHandle
{
public:
    // Fails with `ArgumentException` when the text is not an SVG document.
    explicit SvgHandle(const std::string& svg);
    ~SvgHandle() { Reset(); }
    SvgHandle(SvgHandle&& other) noexcept
        : _handle(std::exchange(other._handle, nullptr)), _rect(other._rect), _estimate(other._estimate)
    {
    }
    SvgHandle& operator=(SvgHandle&& other) noexcept;
    SvgHandle(const SvgHandle&) = delete;
    SvgHandle& operator=(const SvgHandle&) = delete;

    void* Get() const { return _handle; }
    const SvgRect& Rect() const { return _rect; }
    int32_t EstimatedSizeInBytes() const { return _estimate; }
    void Reset()
    {
        if (_handle != nullptr)
            WorkersLibrary::SvgFree(std::exchange(_handle, nullptr));
    }

private:
    void* _handle = nullptr;
    SvgRect _rect{};
    int32_t _estimate = 0;
};

} // namespace Zenvar::Native
