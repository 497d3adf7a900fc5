#pragma once

#include "platform/base/Exceptions.h"
#include "platform/tasks/Task.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Zenvar
{

// A reference to a text asset by its key.
struct AssetReference
{
    std::string Key;
};

// A load by a key that no text asset has.
class InvalidKeyException : public Exception
{
public:
    explicit InvalidKeyException(const std::string& key)
        : Exception("No text asset is registered under the key '" + key + "'"), _key(key)
    {
    }
    const std::string& Key() const { return _key; }

private:
    std::string _key;
};

// Text assets loaded by reference: a map from keys to files of our own. A failed
// load reports its error to the replaceable global exception handler (by default
// the log) and ends without a value.
class Addressables
{
public:
    using ExceptionHandler = std::function<void(std::exception_ptr)>;

    static void SetKeys(std::map<std::string, std::string> files);
    static void AddKey(const std::string& key, std::string file);

    // The bytes of the text asset, or none when the load failed.
    static Task<std::optional<std::vector<uint8_t>>> LoadTextAssetAsync(AssetReference reference);

    static ExceptionHandler GetExceptionHandler();
    static void SetExceptionHandler(ExceptionHandler handler);
    // Back to logging every failure.
    static void ResetExceptionHandler();
};

} // namespace Zenvar
