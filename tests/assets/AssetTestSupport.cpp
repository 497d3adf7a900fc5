#include "AssetTestSupport.h"

#include "assets/AssetStats.h"

#include <fstream>
#include <unistd.h>

namespace Zenvar::Assets::Testing
{

void RegisterTestAssetClasses()
{
    // SetUp calls this for each test, but the registrations last for the process, so later calls
    // return without registering again.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // The lambda looks up the hook when a load runs. Passing the hook itself
                       // would copy the function as it stands now, and a test's later assignment
                       // would go unnoticed. Calling a hook that is still empty throws
                       // std::bad_function_call.
                       AssetTypeRegistry::Register<ImageLike>(
                           AssetAttribute{AssetType::Image, true},
                           [](std::string url) { return LoaderHooks::ImageFromUrl(url); },
                           [](std::shared_ptr<IBundleEntry> e) { return LoaderHooks::ImageFromEntry(e); });
                       AssetTypeRegistry::Register<MeshLike>(
                           AssetAttribute{AssetType::Mesh, true},
                           [](std::string url) { return LoaderHooks::MeshFromUrl(url); },
                           [](std::shared_ptr<IBundleEntry> e) { return LoaderHooks::MeshFromEntry(e); });
                       AssetTypeRegistry::Register<PrivateLike>(AssetAttribute{AssetType::Audio, false},
                                                                [](std::string url)
                                                                { return LoaderHooks::PrivateFromUrl(url); });
                       AssetTypeRegistry::Register<PrefabLike>(AssetAttribute{AssetType::Prefab, true}, {},
                                                               [](std::shared_ptr<IBundleEntry> e)
                                                               { return LoaderHooks::PrefabFromEntry(e); });
                       AssetTypeRegistry::Register<NoLoaderLike>(AssetAttribute{AssetType::Script, true});
                   });
}

// The self pointer can be set only once a shared_ptr owns the bundle. Without it, Add would hand
// its entries an empty bundle. It is weak so that the bundle does not keep itself alive.
std::shared_ptr<MemoryBundle> MemoryBundle::Make()
{
    auto bundle = std::make_shared<MemoryBundle>();
    bundle->_self = bundle;
    return bundle;
}

// With holdsContents false the entry is still listed and found, but its Bundle() and
// LoadBundleAsync yield null. Ids are not checked for duplicates; TryGetEntry returns the one
// added first.
std::shared_ptr<MemoryEntry> MemoryBundle::Add(ObjectId id, AssetType type, std::string name,
                                               bool holdsContents)
{
    auto entry = std::make_shared<MemoryEntry>(id, type, std::move(name));
    if (holdsContents)
        entry->SetBundle(_self.lock());
    _entries.push_back(entry);
    return entry;
}

std::shared_ptr<IBundleEntry> MemoryBundle::TryGetEntry(const ObjectId& id) const
{
    for (auto& entry : _entries)
        if (entry->Id() == id)
            return entry;
    return nullptr;
}

std::vector<std::shared_ptr<IBundleEntry>> MemoryBundle::Entries() const
{
    return std::vector<std::shared_ptr<IBundleEntry>>(_entries.begin(), _entries.end());
}

TempDirectory::TempDirectory()
{
    static std::atomic<int> counter{0};
    // The process id separates parallel test runs and the counter separates directories within one
    // run: process 41 gets zenvar-assets-41-0, then zenvar-assets-41-1.
    _path = std::filesystem::temp_directory_path() /
            ("zenvar-assets-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids are reused, so a run that died early may have left a folder of this name.
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
}

TempDirectory::~TempDirectory()
{
    // The overload taking an error code keeps a failed removal from throwing out of the
    // destructor, which would end the process.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void TempDirectory::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    auto path = _path / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> TempDirectory::Read(const std::string& name) const
{
    std::ifstream in(_path / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

ByteBuilder& ByteBuilder::U8(uint8_t v)
{
    _bytes.push_back(v);
    return *this;
}

ByteBuilder& ByteBuilder::U16(uint16_t v)
{
    return U8(v & 0xFF).U8(v >> 8);
}

ByteBuilder& ByteBuilder::U32(uint32_t v)
{
    // The low half goes first, and U16 does the same with its bytes: 0x01020304 becomes 04 03 02
    // 01.
    return U16(v & 0xFFFF).U16(v >> 16);
}

ByteBuilder& ByteBuilder::Text(const std::string& text)
{
    _bytes.insert(_bytes.end(), text.begin(), text.end());
    return *this;
}

ByteBuilder& ByteBuilder::Bytes(const std::vector<uint8_t>& bytes)
{
    _bytes.insert(_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

ByteBuilder& ByteBuilder::Zeros(size_t count)
{
    _bytes.insert(_bytes.end(), count, 0);
    return *this;
}

ByteBuilder& ByteBuilder::Id(const std::string& hex)
{
    // Digit pairs are stored in text order, without the byte swap of U32; digits past the 24th are
    // ignored.
    for (size_t i = 0; i < 24; i += 2)
        U8(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return *this;
}

void AssetManagerFixture::SetUp()
{
    RegisterTestAssetClasses();
    LoaderHooks::Reset();
    AssetStats::Reset();
    manager = std::make_shared<AssetManager>();
    manager->SetName("AssetManager");
    auto bind = Async::Run([m = manager](const AsyncContext& ctx) { return m->BindAsync(ctx); });
    ASSERT_TRUE(harness.RunUntilComplete(bind));
    ASSERT_EQ(AssetManager::Instance(), manager.get());
}

// Unbinding comes before the drain so that work it posts to the main thread still runs. The hooks
// go last because a load finishing in those frames may still call one. The null check covers a
// SetUp that stopped early.
void AssetManagerFixture::TearDown()
{
    if (manager)
        manager->Unbind();
    Drain();
    LoaderHooks::Reset();
}

} // namespace Zenvar::Assets::Testing
