/*
 * Turns raw floats, a decoder's output or the bytes of a WAV file into shared clips of interleaved
 * float samples. The three factories gather or convert their samples first and then pass them to
 * the constructor, which checks channel count, rate and whole frames for all of them. The WAV path
 * walks the chunks, remembers the format and where the data lies, and converts once the walk is
 * over, so the two chunks may come in either order.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/AudioException.h"

#include <algorithm>
#include <cstring>

namespace Zenvar::Audio
{

namespace
{
// Assembles the value byte by byte, lowest first, so neither host byte order nor alignment
// matters: 01 02 00 00 gives 513. The top byte is widened to unsigned first, because shifting it
// as an int could reach the sign bit.
uint32_t U32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : _name(std::move(name)), _channels(channels), _frequency(frequency), _samples(std::move(samples))
{
    // Must come before the modulo below, which would divide by zero for zero channels.
    if (channels < 1 || channels > 8)
        throw ArgumentOutOfRangeException("channels");
    if (frequency < 1000 || frequency > 384000)
        throw ArgumentOutOfRangeException("frequency");
    if (_samples.size() % channels != 0)
        throw ArgumentException("The sample count is not a multiple of the channel count");
}

std::shared_ptr<AudioClip> AudioClip::FromFloats(std::string name, std::span<const float> samples, int channels,
                                                 int frequency)
{
    return std::make_shared<AudioClip>(std::move(name), channels, frequency,
                                       std::vector<float>(samples.begin(), samples.end()));
}

std::shared_ptr<AudioClip> AudioClip::FromStream(std::string name, int channels, int frequency,
                                                 const std::function<size_t(std::span<float>)>& read,
                                                 uint64_t maxSamples)
{
    std::vector<float> samples;
    std::vector<float> chunk(4096);
    while (true)
    {
        // The count `read` reports is capped at the chunk size, so the insert below stays within
        // the buffer.
        const size_t n = std::min(read(chunk), chunk.size());
        if (n == 0)
            break;
        if (samples.size() + n > std::min(maxSamples, MaxSamples))
            throw AudioException("Decoded stream too long");
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<long>(n));
    }
    // A decoder that stopped inside a frame leaves a partial frame: dropped.
    samples.resize(samples.size() / std::max(channels, 1) * std::max(channels, 1));
    // A channel count below 1 gets this far, as the rounding above divides by at least 1; the
    // constructor then throws.
    return std::make_shared<AudioClip>(std::move(name), channels, frequency, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string name, std::span<const uint8_t> wav)
{
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 || std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        throw AudioException("Not a WAV file");
    size_t pos = 12;
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    while (pos + 8 <= wav.size())
    {
        const uint8_t* chunk = wav.data() + pos;
        const uint32_t size = U32(chunk + 4);
        // The loop condition guarantees pos + 8 <= wav.size(), so this subtraction cannot wrap
        // around.
        if (size > wav.size() - pos - 8)
            throw AudioException("WAV chunk runs past the end of the file");
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            if (size < 16)
                throw AudioException("WAV format chunk too short");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = static_cast<int>(U32(chunk + 12));
            bits = U16(chunk + 22);
            if (format == 0xFFFE && size >= 40)
                format = U16(chunk + 8 + 24); // the sub-format of an extensible header
        }
        else if (std::memcmp(chunk, "data", 4) == 0)
        {
            data = chunk + 8;
            dataSize = size;
        }
        // Chunks are padded to an even length: one of 5 bytes advances the position by 8 + 5 + 1 =
        // 14.
        pos += 8 + size + (size & 1);
    }
    if (format == 0 || data == nullptr)
        throw AudioException("WAV file without format or data");
    // A rate too large for int has turned negative by now and is refused here as well.
    if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
        throw AudioException("Unsupported WAV channel count or rate");
    const bool isFloat = format == 3;
    if (!(format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) && !(isFloat && bits == 32))
        throw AudioException("Unsupported WAV sample format");
    const size_t bytes = bits / 8;
    // Rounds down to whole frames: 1003 bytes of 16-bit stereo hold 501 samples, of which 500 are
    // kept.
    const size_t count = dataSize / bytes / channels * channels;
    if (count > MaxSamples)
        throw AudioException("WAV file too long");
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* p = data + i * bytes;
        switch (bits)
        {
        case 8:
            // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0.
            samples[i] = (static_cast<int>(p[0]) - 128) / 128.0f;
            break;
        case 16:
            samples[i] = static_cast<int16_t>(U16(p)) / 32768.0f;
            break;
        case 24:
        {
            const uint32_t raw = p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16);
            // Moves the 24-bit sign to bit 31 and shifts back to extend it: 0xFFFFFF becomes -1,
            // not 16777215.
            const int32_t v = static_cast<int32_t>(raw << 8) >> 8;
            samples[i] = v / 8388608.0f;
            break;
        }
        default:
            if (isFloat)
            {
                float f;
                std::memcpy(&f, p, 4);
                samples[i] = f;
            }
            else
                samples[i] = static_cast<int32_t>(U32(p)) / 2147483648.0f;
        }
    }
    return std::make_shared<AudioClip>(std::move(name), channels, rate, std::move(samples));
}

} // namespace Zenvar::Audio
