#pragma once

#include "core/DateTime.h"

#include <cstdint>
#include <nlohmann/json.hpp>

namespace Zenvar
{

// A date stored as a Windows file time (100-ns intervals since 1601-01-01 UTC);
// serialized as {"fileTime": n}.
struct JsonDateTime
{
    int64_t fileTime = 0;

    // The file time as local time. A file time outside the date range fails with an
    // argument-out-of-range error.
    DateTime ToDateTime() const { return DateTime::FromFileTime(fileTime); }
    // A local time is converted to UTC first; any other is taken as UTC.
    static JsonDateTime FromDateTime(const DateTime& date) { return JsonDateTime{date.ToFileTimeUtc()}; }

    friend bool operator==(const JsonDateTime&, const JsonDateTime&) = default;
};

inline void to_json(nlohmann::json& j, const JsonDateTime& value)
{
    j = nlohmann::json{{"fileTime", value.fileTime}};
}

// A missing or non-integer "fileTime" fails with the JSON library's type error.
inline void from_json(const nlohmann::json& j, JsonDateTime& value)
{
    j.at("fileTime").get_to(value.fileTime);
}

} // namespace Zenvar
