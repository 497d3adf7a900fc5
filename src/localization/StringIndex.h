#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zenvar::Localization
{

// The key table: every text key in index order. Key i is the text that
// LocalizedString(i) names, and the name of field i of Strings.
class StringIndex
{
public:
    static std::shared_ptr<StringIndex> Create(std::vector<std::string> keys);

    int32_t KeyCount() const { return static_cast<int32_t>(_keys.size()); }
    const std::vector<std::string>& Keys() const { return _keys; }
    // Fails with an index-out-of-range error outside 0..KeyCount-1.
    const std::string& operator[](int32_t index) const;

private:
    std::vector<std::string> _keys;
};

} // namespace Zenvar::Localization
