#pragma once

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/AssetTypeRegistry.h"
#include "assets/Bundle.h"
#include "assets/IBundleEntry.h"
#include "core/Async.h"
#include "core/MemoryStream.h"
#include "support/EngineHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Zenvar::Assets::Testing
{

// An asset that counts how often it is freed.
class CountingAsset : public Asset
{
public:
    explicit CountingAsset(int32_t size = 0) { SetEstimatedSizeInBytes(size); }
    int Disposals() const { return _disposals.load(); }
    bool DisposedOnMainThread() const { return _onMainThread.load(); }

protected:
    void OnDispose() override
    {
        _onMainThread = Async::IsMainThread();
        ++_disposals;
    }

private:
    std::atomic<int> _disposals{0};
    std::atomic<bool> _onMainThread{false};
};

// Test classes, each with its own type; their loaders call the hooks below.
class ImageLike : public CountingAsset
{
public:
    using CountingAsset::CountingAsset;
};
class MeshLike final : public CountingAsset
{
public:
    using CountingAsset::CountingAsset;
};
class PrivateLike final : public CountingAsset
{
public:
    using CountingAsset::CountingAsset;
};
// A bundle type (entries stand for a bundle of their own).
class PrefabLike final : public CountingAsset
{
public:
    using CountingAsset::CountingAsset;
};
// Registered without loaders.
class NoLoaderLike final : public CountingAsset
{
public:
    using CountingAsset::CountingAsset;
};
// Never registered.
class UnregisteredLike final : public CountingAsset
{
};

struct LoaderHooks
{
    static inline std::function<Task<std::shared_ptr<Asset>>(std::string)> ImageFromUrl;
    static inline std::function<Task<std::shared_ptr<Asset>>(std::string)> MeshFromUrl;
    static inline std::function<Task<std::shared_ptr<Asset>>(std::shared_ptr<IBundleEntry>)> ImageFromEntry;
    static inline std::function<Task<std::shared_ptr<Asset>>(std::shared_ptr<IBundleEntry>)> MeshFromEntry;
    static inline std::function<Task<std::shared_ptr<Asset>>(std::string)> PrivateFromUrl;
    static inline std::function<Task<std::shared_ptr<Asset>>(std::shared_ptr<IBundleEntry>)> PrefabFromEntry;

    static void Reset()
    {
        ImageFromUrl = nullptr;
        MeshFromUrl = nullptr;
        ImageFromEntry = nullptr;
        MeshFromEntry = nullptr;
        PrivateFromUrl = nullptr;
        PrefabFromEntry = nullptr;
    }
};

// Registers the test classes once for the process: Image, Mesh, Prefab, Audio
// (private, not cached) and Script (no loaders).
void RegisterTestAssetClasses();

// An in-memory bundle entry.
class MemoryEntry final : public IBundleEntry
{
public:
    MemoryEntry(ObjectId id, Assets::AssetType type, std::string name, std::vector<uint8_t> bytes = {})
        : _id(id), _type(type), _name(std::move(name)), _bytes(std::move(bytes))
    {
    }

    std::shared_ptr<Assets::Bundle> Bundle() const override { return _bundle.lock(); }
    std::string Name() const override { return _name; }
    ObjectId Id() const override { return _id; }
    Assets::AssetType AssetType() const override { return _type; }
    uint32_t AssetVersion() const override { return 0; }
    std::unique_ptr<Stream> OpenRead() const override { return std::make_unique<MemoryStream>(_bytes); }
    uint32_t Size() const override { return static_cast<uint32_t>(_bytes.size()); }
    Task<std::shared_ptr<Assets::Bundle>> LoadBundleAsync(AsyncContext) override
    {
        ++bundleLoads;
        co_return _bundle.lock();
    }

    void SetBundle(const std::shared_ptr<Assets::Bundle>& bundle) { _bundle = bundle; }
    std::atomic<int> bundleLoads{0};

private:
    ObjectId _id;
    Assets::AssetType _type;
    std::string _name;
    std::vector<uint8_t> _bytes;
    std::weak_ptr<Assets::Bundle> _bundle;
};

class MemoryBundle final : public Bundle
{
public:
    std::shared_ptr<MemoryEntry> Add(ObjectId id, AssetType type, std::string name,
                                     bool holdsContents = true);

    std::shared_ptr<IBundleEntry> TryGetEntry(const ObjectId& id) const override;
    std::vector<std::shared_ptr<IBundleEntry>> Entries() const override;
    void Dispose() override { ++disposals; }

    std::shared_ptr<MemoryBundle> Self() { return _self.lock(); }
    static std::shared_ptr<MemoryBundle> Make();
    int disposals = 0;

private:
    std::weak_ptr<MemoryBundle> _self;
    std::vector<std::shared_ptr<MemoryEntry>> _entries;
};

// A fresh directory under the system's temporary folder, removed at the end.
class TempDirectory
{
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::string File(const std::string& name) const { return (_path / name).string(); }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::vector<uint8_t> Read(const std::string& name) const;

private:
    std::filesystem::path _path;
};

// Little-endian bytes built by hand, to check file layouts independently of the writers.
class ByteBuilder
{
public:
    ByteBuilder& U8(uint8_t v);
    ByteBuilder& U16(uint16_t v);
    ByteBuilder& U32(uint32_t v);
    ByteBuilder& Text(const std::string& text);
    ByteBuilder& Bytes(const std::vector<uint8_t>& bytes);
    ByteBuilder& Zeros(size_t count);
    // An ObjectId in its 12-byte form.
    ByteBuilder& Id(const std::string& hex);
    const std::vector<uint8_t>& Get() const { return _bytes; }
    size_t Size() const { return _bytes.size(); }

private:
    std::vector<uint8_t> _bytes;
};

// A bound asset manager on a frame-stepping engine, with the test classes registered.
class AssetManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `f` (returning a task) as an operation on the main thread and steps frames until it ends.
    template <class F> auto Run(F f) -> decltype(f())
    {
        auto slot = std::make_shared<decltype(f())>();
        Start(std::move(f), slot);
        EXPECT_TRUE(harness.StepUntil([&] { return slot->IsValid() && slot->IsCompleted(); }));
        return *slot;
    }

    // Starts `f` as an operation; the slot receives its task once it began.
    template <class F, class T> AsyncContext Start(F f, std::shared_ptr<T> slot)
    {
        return Async::Run(
            [f = std::move(f), slot]()
            {
                *slot = f();
                return Task<>(*slot);
            });
    }

    // Frames until the main thread has run what was posted to it.
    void Drain() { harness.Step(2); }

    Zenvar::Testing::EngineHarness harness;
    std::shared_ptr<AssetManager> manager;
};

} // namespace Zenvar::Assets::Testing
