/*
 * Generates, parses, formats and packs 12-byte identifiers held as three 32-bit parts. New ids
 * join a timestamp, a random value fixed for the process and a shared counter. Text is decoded to
 * bytes and bytes are read big-endian, so both forms list the digits in the same order. The random
 * value, the counter and the ids handed out for non-hexadecimal texts live in one static object
 * built on first use; the counter is atomic and the text map has its own mutex.
 */
#include "core/ObjectId.h"

#include "core/CoreExceptions.h"
#include "core/HashBuilder.h"
#include "core/Hex.h"

#include <atomic>
#include <chrono>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <random>
#include <unistd.h>
#include <unordered_map>

namespace Zenvar
{

namespace
{

// Bytes 00 00 01 02 give 258. The shifts are done unsigned so that a first byte of 0x80 or more
// simply becomes the sign bit.
int32_t ReadBigEndian(const uint8_t* p)
{
    return static_cast<int32_t>(uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
                                uint32_t{p[3]});
}

void WriteBigEndian(uint8_t* p, int32_t value)
{
    auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Together with std::equal_to<> this lets the map be searched by string_view without building a
// std::string.
struct TransparentHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>()(s); }
};

// The process-wide state, made when the type is first used.
struct Statics
{
    int64_t random = 0;
    std::atomic<uint32_t> increment{0};
    std::mutex stringIdsMutex;
    // Nothing removes entries, which is what keeps a text's id the same until the process ends.
    std::unordered_map<std::string, ObjectId, TransparentHash, std::equal_to<>> stringIds;

    Statics()
    {
        // Seed: machine hash ^ low 32 bits of the UTC time in ticks ^ process number.
        char name[256] = {};
        // One byte is held back so the name stays zero-terminated even if it is cut short.
        gethostname(name, sizeof(name) - 1);
        auto machineHash = static_cast<uint32_t>(HashBuilder::Hash(std::string_view(name)) & 0xFFFFFF);
        auto ticks = static_cast<uint32_t>(static_cast<uint64_t>(DateTime::UtcNow().Ticks()));
        // Cut to 16 bits and sign-extended: process 40000 (0x9C40) contributes 0xFFFF9C40.
        auto pid = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(getpid())));
        std::mt19937 seeded(machineHash ^ ticks ^ pid);
        int64_t first = seeded() >> 1;
        int64_t second = seeded() >> 1;
        // The first draw gives bits 32 to 39 and the second bits 0 to 30, so the value fits the 40
        // bits that Create accepts.
        random = (first & 0xFF) << 32 | second;

        std::mt19937 counterStart(
            static_cast<uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
        // The start point is random; GenerateNewId uses the low 24 bits.
        increment = counterStart() >> 1;
    }
};

Statics& S()
{
    static Statics s;
    return s;
}

int32_t SecondsOf(const DateTime& timestamp)
{
    DateTime utc = timestamp;
    // The two extreme values are taken as they stand, with no shift to UTC.
    if (timestamp != DateTime::MinValue() && timestamp != DateTime::MaxValue())
        utc = timestamp.ToUniversalTime();
    int64_t seconds = utc.SecondsSinceUnixEpoch();
    if (seconds < 0 || seconds > 4294967295LL)
        throw ArgumentOutOfRangeException(
            WithParameter("Specified argument was out of the range of valid values.", "timestamp"));
    // Seconds above 2147483647 are stored as negative numbers: 4294967295 becomes -1. CreationTime
    // reads them back as unsigned.
    return static_cast<int32_t>(static_cast<uint32_t>(seconds));
}

} // namespace

ObjectId ObjectId::Create(int32_t timestamp, int64_t random, int32_t increment)
{
    if (random < 0 || random > 1099511627775LL)
        throw ArgumentOutOfRangeException(WithParameter(
            "The random value must be between 0 and 1099511627775 (it must fit in 5 bytes).", "random"));
    // A larger increment would run into the random value's low byte, which shares _c with it.
    if (increment < 0 || increment > 16777215)
        throw ArgumentOutOfRangeException(WithParameter(
            "The increment value must be between 0 and 16777215 (it must fit in 3 bytes).", "increment"));
    auto r = static_cast<uint64_t>(random);
    // The random value's upper four bytes fill _b and its last byte tops _c: random 0x0102030405
    // with increment 6 gives _b = 0x01020304 and _c = 0x05000006.
    return ObjectId(PartsTag{}, timestamp, static_cast<int32_t>(static_cast<uint32_t>(r >> 8)),
                    static_cast<int32_t>(static_cast<uint32_t>(r << 24) | static_cast<uint32_t>(increment)));
}

ObjectId ObjectId::GenerateNewId()
{
    return GenerateNewId(DateTime::UtcNow());
}

ObjectId ObjectId::GenerateNewId(const DateTime& timestamp)
{
    return GenerateNewId(SecondsOf(timestamp));
}

ObjectId ObjectId::GenerateNewId(int32_t timestamp)
{
    auto& s = S();
    // fetch_add gives each caller a different number, and relaxed order is enough because no other
    // data depends on it. The mask wraps 16777215 to 0, so ids with one timestamp repeat after
    // 16777216 calls.
    uint32_t counter = (s.increment.fetch_add(1, std::memory_order_relaxed) + 1) & 0xFFFFFF;
    return Create(timestamp, s.random, static_cast<int32_t>(counter));
}

bool ObjectId::TryDecode(std::string_view text, ObjectId& result)
{
    // An odd number of digits has an implied leading zero.
    size_t odd = text.size() % 2;
    // 23 digits round up to 12 bytes and pass; 22 make 11 and fail.
    if ((text.size() + odd) / 2 < 12)
        return false;
    // Zeroed: with an odd count the first nibble is the implied zero, never written.
    uint8_t bytes[12] = {};
    // Digits past the 24th are still checked, so one bad character anywhere rejects the text. The
    // result is written at the end, leaving it untouched on failure.
    for (size_t i = 0; i < text.size(); ++i)
    {
        int v = Hex::DigitValue(text[i]);
        if (v < 0)
            return false;
        size_t nibble = i + odd;
        if (nibble < 24)
        {
            // The even nibble comes first and sets the high half; the odd one is merged in, so
            // "ab" becomes 0xA0, then 0xAB.
            if (nibble % 2 == 0)
                bytes[nibble / 2] = static_cast<uint8_t>(v << 4);
            else
                bytes[nibble / 2] = static_cast<uint8_t>(bytes[nibble / 2] | v);
        }
    }
    result.FromBytes(bytes);
    return true;
}

ObjectId::ObjectId(std::string_view value)
{
    if (value.empty())
        return;
    if (TryDecode(value, *this))
        return;
    auto& s = S();
    // Held over both the search and the insertion, so two threads asking for the same new text get
    // the same id.
    std::lock_guard lock(s.stringIdsMutex);
    auto it = s.stringIds.find(value);
    if (it == s.stringIds.end())
        it = s.stringIds.emplace(std::string(value), GenerateNewId()).first;
    *this = it->second;
}

void ObjectId::FromBytes(const uint8_t* bytes)
{
    _a = ReadBigEndian(bytes);
    _b = ReadBigEndian(bytes + 4);
    _c = ReadBigEndian(bytes + 8);
}

ObjectId::ObjectId(std::span<const uint8_t> bytes)
{
    if (bytes.size() != 12)
        throw ArgumentException(WithParameter("Byte array must be 12 bytes long", "bytes"));
    FromBytes(bytes.data());
}

ObjectId::ObjectId(std::span<const uint8_t> bytes, int index)
{
    // The size is tested before the subtraction, which would otherwise wrap for short input. With
    // 20 bytes, indexes 0 to 8 pass.
    if (index < 0 || bytes.size() < 12 || static_cast<size_t>(index) > bytes.size() - 12)
        throw IndexOutOfRangeException();
    FromBytes(bytes.data() + index);
}

ObjectId::ObjectId(const uint8_t* bytes)
{
    if (bytes == nullptr)
        throw ArgumentNullException("bytes");
    FromBytes(bytes);
}

ObjectId::ObjectId(uint64_t id)
    : _a(1), _b(static_cast<int32_t>(static_cast<uint32_t>(id))),
      _c(static_cast<int32_t>(static_cast<uint32_t>(id >> 32)))
{
}

// Prefix 5 with id 0x0000000100000002 gives the parts 7, 2, 1. The addition is unsigned so it
// wraps at the top of the range. A prefix of -1 gives the same id as the constructor without a
// prefix.
ObjectId::ObjectId(int32_t prefix, uint64_t id)
    : _a(static_cast<int32_t>(static_cast<uint32_t>(prefix) + 2u)),
      _b(static_cast<int32_t>(static_cast<uint32_t>(id))),
      _c(static_cast<int32_t>(static_cast<uint32_t>(id >> 32)))
{
}

ObjectId::ObjectId(int32_t timestamp, int32_t machine, int16_t pid, int32_t increment)
{
    // Going through uint16_t keeps a negative pid from spreading its sign into the machine bits.
    auto p = static_cast<uint32_t>(static_cast<uint16_t>(pid));
    _a = timestamp;
    _b = static_cast<int32_t>(static_cast<uint32_t>(machine) << 8 | (p >> 8 & 0xFF));
    // The increment is not masked, so it must fit in 24 bits or it mixes with the pid's low byte.
    // Pid 0x0405 and increment 6 give 0x05000006.
    _c = static_cast<int32_t>((p & 0xFF) << 24 | static_cast<uint32_t>(increment));
}

ObjectId::ObjectId(const DateTime& timestamp, int32_t machine, int16_t pid, int32_t increment)
    : ObjectId(SecondsOf(timestamp), machine, pid, increment)
{
}

ObjectId ObjectId::Parse(std::string_view s)
{
    ObjectId id;
    if (!TryParse(s, id))
        throw FormatException("'" + std::string(s) + "' is not a valid 24 digit hex string.");
    return id;
}

bool ObjectId::TryParse(std::string_view s, ObjectId& result)
{
    // Cleared first, so a failed parse leaves the empty id.
    result = ObjectId();
    // The exact length keeps out the odd and overlong texts that TryDecode would accept.
    if (s.size() != 24)
        return false;
    ObjectId id;
    if (!TryDecode(s, id))
        return false;
    result = id;
    return true;
}

std::string ObjectId::ToString() const
{
    std::string out(24, '0');
    int32_t parts[3] = {_a, _b, _c};
    for (int p = 0; p < 3; ++p)
    {
        auto v = static_cast<uint32_t>(parts[p]);
        // Takes the highest nibble first: n = 0 shifts by 28 and n = 7 by 0, so 0x1F prints as
        // 0000001f.
        for (int n = 0; n < 8; ++n)
            out[p * 8 + n] = Hex::Digits[(v >> (28 - 4 * n)) & 0xF];
    }
    return out;
}

std::array<uint8_t, 12> ObjectId::ToByteArray() const
{
    std::array<uint8_t, 12> bytes;
    ToByteArray(bytes.data(), 0);
    return bytes;
}

void ObjectId::ToByteArray(std::span<uint8_t> destination, int offset) const
{
    if (offset < 0)
        throw IndexOutOfRangeException();
    if (static_cast<size_t>(offset) + 12 > destination.size())
        throw ArgumentException(WithParameter("Not enough room in destination buffer.", "offset"));
    ToByteArray(destination.data(), offset);
}

void ObjectId::ToByteArray(uint8_t* destination, int offset) const
{
    if (destination == nullptr)
        throw ArgumentNullException("destination");
    uint8_t* p = destination + offset;
    WriteBigEndian(p, _a);
    WriteBigEndian(p + 4, _b);
    WriteBigEndian(p + 8, _c);
}

DateTime ObjectId::CreationTime() const
{
    // Widened through uint32_t, so a stored -1 means 4294967295 seconds after 1970, not one second
    // before it.
    return DateTime::UnixEpoch().AddTicks(int64_t{static_cast<uint32_t>(_a)} * DateTime::TicksPerSecond);
}

ObjectId::operator uint32_t() const
{
    auto bytes = ToByteArray();
    auto widened = [](uint8_t b)
    { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))); };
    // Sign bits are merged over the bytes to their left: bytes 01, 80, 00, 00 give 0xFF800000, so
    // different ids can share a number.
    return uint32_t{bytes[1]} << 24 | widened(bytes[2]) << 16 | widened(bytes[3]) << 8 | widened(bytes[11]);
}

void ObjectId::AppendHash(HashBuilder& builder) const
{
    builder.AddInt(_a);
    builder.AddInt(_b);
    builder.AddInt(_c);
}

int32_t ObjectId::CompareTo(const ObjectId& other) const
{
    auto c = *this <=> other;
    // Follows the unsigned ordering of the header, where a part of -1 sorts after a part of 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int32_t ObjectId::GetHashCode() const
{
    uint32_t h = 17;
    h = h * 37 + static_cast<uint32_t>(_a);
    h = h * 37 + static_cast<uint32_t>(_b);
    h = h * 37 + static_cast<uint32_t>(_c);
    return static_cast<int32_t>(h);
}

int16_t ObjectId::Pid() const
{
    auto b = static_cast<uint32_t>(_b);
    auto c = static_cast<uint32_t>(_c);
    // Rejoins the two halves: _b = 0x01020304 and _c = 0x05000006 give 0x0405.
    return static_cast<int16_t>(static_cast<uint16_t>((b << 8 | c >> 24) & 0xFFFF));
}

// Uses the byte layout of the four-part constructor, but keeps just the low three bytes of the
// increment, so excess bits are dropped and leave the pid intact.
std::array<uint8_t, 12> ObjectId::Pack(int32_t timestamp, int32_t machine, int16_t pid, int32_t increment)
{
    std::array<uint8_t, 12> bytes;
    auto m = static_cast<uint32_t>(machine);
    auto p = static_cast<uint16_t>(pid);
    auto i = static_cast<uint32_t>(increment);
    WriteBigEndian(bytes.data(), timestamp);
    bytes[4] = static_cast<uint8_t>(m >> 16);
    bytes[5] = static_cast<uint8_t>(m >> 8);
    bytes[6] = static_cast<uint8_t>(m);
    bytes[7] = static_cast<uint8_t>(p >> 8);
    bytes[8] = static_cast<uint8_t>(p);
    bytes[9] = static_cast<uint8_t>(i >> 16);
    bytes[10] = static_cast<uint8_t>(i >> 8);
    bytes[11] = static_cast<uint8_t>(i);
    return bytes;
}

ObjectId::Unpacked ObjectId::Unpack(std::span<const uint8_t> bytes)
{
    if (bytes.size() != 12)
        throw ArgumentOutOfRangeException(WithParameter("Byte array must be 12 bytes long.", "bytes"));
    Unpacked u;
    u.timestamp = ReadBigEndian(bytes.data());
    // Machine and increment come back as non-negative 24-bit numbers, so a machine of -1 packed
    // earlier reads as 16777215. The pid regains its sign: bytes FF FE give -2.
    u.machine = static_cast<int32_t>(uint32_t{bytes[4]} << 16 | uint32_t{bytes[5]} << 8 | bytes[6]);
    u.pid = static_cast<int16_t>(static_cast<uint16_t>(bytes[7] << 8 | bytes[8]));
    u.increment = static_cast<int32_t>(uint32_t{bytes[9]} << 16 | uint32_t{bytes[10]} << 8 | bytes[11]);
    return u;
}

void ObjectId::ThrowInvalidCast(const char* target)
{
    int status = 0;
    // The demangled name is allocated with malloc, hence std::free as the deleter. If demangling
    // fails, the message shows the raw type name.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(target, nullptr, nullptr, &status),
                                                std::free);
    throw InvalidCastException(std::string("Invalid cast from 'ObjectId' to '") +
                               (status == 0 && name ? name.get() : target) + "'.");
}

} // namespace Zenvar
