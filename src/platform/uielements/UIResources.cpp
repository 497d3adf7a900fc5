/*
 * Turns references to UI files into normalised paths under one root folder, reads those files and
 * decodes pictures into a shared cache. Resolve picks the base folder, Normalize has the last word
 * on whether a path stays under the root, and ReadText and LoadImage build on them. SetRoot
 * empties the cache, so registered images have to be added after it.
 */
#include "platform/uielements/UIResources.h"

#include "platform/image/ImageCodec.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace Zenvar::UIElements
{

namespace
{
std::mutex s_mutex;
std::string s_root = ".";
// Keyed by normalised path; a null value records a picture that could not be loaded.
std::map<std::string, std::shared_ptr<const Imaging::Image>> s_images;

// Normalises a path under the root: no "..", no empty parts.
std::optional<std::string> Normalize(const std::string& path)
{
    std::vector<std::string> parts;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/'))
    {
        if (part.empty() || part == ".")
            continue;
        if (part == "..")
        {
            // Popping above the root ends in failure: "ui/../x" gives "x", but "ui/../../x" gives
            // nothing.
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        if (part.find('\\') != std::string::npos || part.find('\0') != std::string::npos)
            return std::nullopt;
        parts.push_back(part);
    }
    std::string out;
    for (auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    // A path that reduces to nothing names the root folder itself, not a file.
    if (out.empty())
        return std::nullopt;
    return out;
}
} // namespace

void UIResources::SetRoot(std::string root)
{
    std::lock_guard lock(s_mutex);
    s_root = std::move(root);
    s_images.clear();
}

const std::string& UIResources::Root() { return s_root; }

std::optional<std::string> UIResources::Resolve(const std::string& reference, const std::string& from)
{
    std::string ref = reference;
    const std::string scheme = "builtin:///";
    if (ref.rfind(scheme, 0) == 0)
        return Normalize(ref.substr(scheme.size()));
    if (ref.find("://") != std::string::npos)
        return std::nullopt; // other schemes are not files of the app
    if (!ref.empty() && ref[0] == '/')
        return Normalize(ref);
    // With `from` "ui/a/x.tml", "../b.tss" becomes "ui/a/../b.tss" and then "ui/b.tss".
    auto slash = from.rfind('/');
    std::string base = slash == std::string::npos ? "" : from.substr(0, slash);
    return Normalize(base.empty() ? ref : base + "/" + ref);
}

std::optional<std::string> UIResources::ReadText(const std::string& path)
{
    auto normalized = Normalize(path);
    if (!normalized)
        return std::nullopt;
    std::ifstream file(Root() + "/" + *normalized, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string data;
    char buffer[65536];
    // The last, partly filled read fails but still has a count above zero, so its bytes are kept.
    // An empty file gives an empty string, not nullopt.
    while (file.read(buffer, sizeof buffer) || file.gcount() > 0)
    {
        data.append(buffer, static_cast<size_t>(file.gcount()));
        if (data.size() > MaxFileBytes)
            return std::nullopt;
    }
    return data;
}

std::shared_ptr<const Imaging::Image> UIResources::LoadImage(const std::string& path)
{
    auto normalized = Resolve(path);
    if (!normalized)
        return nullptr;
    {
        // The lock is dropped before reading and decoding, so a slow picture does not hold up
        // other callers; two threads may decode the same one.
        std::lock_guard lock(s_mutex);
        auto it = s_images.find(*normalized);
        if (it != s_images.end())
            return it->second;
    }
    std::shared_ptr<const Imaging::Image> image;
    if (auto data = ReadText(*normalized))
    {
        try
        {
            Imaging::ImageLimits limits;
            image = std::make_shared<Imaging::Image>(Imaging::ImageCodec::Decode(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data->data()), data->size()), limits));
        }
        catch (const std::exception&)
        {
            image = nullptr; // a broken picture shows nothing
        }
    }
    std::lock_guard lock(s_mutex);
    // Failures are stored too, so a missing or broken picture is not read again until the cache is
    // cleared or an image is registered.
    s_images[*normalized] = image;
    return image;
}

void UIResources::RegisterImage(const std::string& path, Imaging::Image image)
{
    auto normalized = Resolve(path);
    if (!normalized)
        return;
    std::lock_guard lock(s_mutex);
    s_images[*normalized] = std::make_shared<Imaging::Image>(std::move(image));
}

void UIResources::ClearCache()
{
    std::lock_guard lock(s_mutex);
    s_images.clear();
}

} // namespace Zenvar::UIElements
