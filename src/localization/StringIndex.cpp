/*
 * Builds the shared key table by taking over the caller's list, and reads keys by index, refusing
 * negatives before the cast to size_t makes them huge.
 */
#include "localization/StringIndex.h"

#include "platform/base/Exceptions.h"

namespace Zenvar::Localization
{

std::shared_ptr<StringIndex> StringIndex::Create(std::vector<std::string> keys)
{
    auto index = std::make_shared<StringIndex>();
    index->_keys = std::move(keys);
    return index;
}

const std::string& StringIndex::operator[](int32_t index) const
{
    if (index < 0 || index >= KeyCount())
        throw IndexOutOfRangeException();
    return _keys[static_cast<size_t>(index)];
}

} // namespace Zenvar::Localization
