/*
 * Reads a world's JSON manifest into a WorldManifest value. Parse turns text into a JSON document
 * and from_json serves the JSON library's conversions; both end in FromJson, so the same checks
 * hold on either route. A document, bundle list, record or type that fails its check ends the read
 * with an exception, and no partly filled manifest reaches the caller.
 */
#include "assets/world/WorldManifest.h"

#include "core/CoreExceptions.h"
#include "core/JsonExtensions.h"

#include <nlohmann/json.hpp>

namespace Zenvar::VirtualWorld
{

namespace
{

std::string Text(const nlohmann::json& object, std::string_view key)
{
    return JsonExtensions::TryGetString(object, key).value_or(std::string());
}

Assets::AssetType TypeOf(const nlohmann::json& record)
{
    // A missing or null type gives Unknown, while a number outside 0..255 is refused before the
    // cast: 255 passes, 256 and -1 throw. Only the range is checked, not whether an enumerator has
    // that value.
    const nlohmann::json* token = JsonExtensions::Property(record, "type");
    if (token == nullptr || token->is_null())
        return Assets::AssetType::Unknown;
    auto number = JsonExtensions::TryConvert<int64_t>(*token);
    if (!number || *number < 0 || *number > 255)
        throw InvalidDataException("World manifest: a bundle's \"type\" is not an asset type.");
    return static_cast<Assets::AssetType>(*number);
}

} // namespace

WorldManifest WorldManifest::FromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        throw InvalidDataException("World manifest: the document is not a JSON object.");
    WorldManifest manifest;
    manifest.Version = JsonExtensions::GetValue<int32_t>(json, "version", 0);
    const nlohmann::json* bundles = JsonExtensions::Property(json, "bundles");
    if (bundles == nullptr || bundles->is_null())
        return manifest;
    if (!bundles->is_array())
        throw InvalidDataException("World manifest: \"bundles\" is not an array.");
    manifest.Bundles.reserve(bundles->size());
    for (const auto& record : *bundles)
    {
        if (!record.is_object())
            throw InvalidDataException("World manifest: a bundle record is not an object.");
        BundleInfo info;
        info.Name = Text(record, "name");
        info.Md5Hash = Text(record, "md5hash");
        info.Url = Text(record, "url");
        info.Type = TypeOf(record);
        manifest.Bundles.push_back(std::move(info));
    }
    return manifest;
}

WorldManifest WorldManifest::Parse(const std::string& text)
{
    // Malformed text fails here with the JSON library's own parse exception, not with
    // InvalidDataException.
    return FromJson(nlohmann::json::parse(text));
}

void from_json(const nlohmann::json& json, WorldManifest& manifest)
{
    manifest = WorldManifest::FromJson(json);
}

} // namespace Zenvar::VirtualWorld
