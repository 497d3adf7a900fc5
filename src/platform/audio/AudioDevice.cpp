/*
 * Mixes the registered sources into clamped stereo blocks, and also holds the sources themselves
 * and the queue for live sound. A block starts in the SDL callback or in `Render`; both go through
 * `Mix`, which has each source add its feed or clip and its one-shots to the output, then records
 * the result in a ring buffer. The device's mutex is held for the whole block and also guards the
 * sources' settings, so a change takes effect between blocks. A feed has a mutex of its own, taken
 * inside the device's while mixing. A source keeps a reference to its device, which must outlive
 * it.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/LiveAudioFeed.h"
#include "platform/base/Exceptions.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zenvar::Audio
{

namespace
{
// Frames kept per channel for `GetOutputData`, about 0.17 s at 48000 Hz.
constexpr size_t DeviceHistory = 8192;
}

AudioDevice::AudioDevice(int sampleRate) : _sampleRate(sampleRate)
{
    if (sampleRate < 8000 || sampleRate > 192000)
        throw ArgumentOutOfRangeException("sampleRate");
    for (auto& h : _history)
        h.assign(DeviceHistory, 0);
}

AudioDevice::~AudioDevice()
{
    if (_sdlDevice != 0)
    {
        // Closing the device ends the callbacks, which use this object through a raw pointer,
        // before the members go away. Quitting the subsystem balances the init in `Open`.
        SDL_CloseAudioDevice(_sdlDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::unique_ptr<AudioDevice> AudioDevice::CreateSilent(int sampleRate)
{
    return std::unique_ptr<AudioDevice>(new AudioDevice(sampleRate));
}

std::unique_ptr<AudioDevice> AudioDevice::Open(int sampleRate)
{
    auto device = CreateSilent(sampleRate);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return device;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = Channels;
    wanted.samples = 1024;
    wanted.callback = &AudioDevice::Callback;
    // The raw pointer stays valid when the unique_ptr is returned, since only ownership moves, not
    // the object.
    wanted.userdata = device.get();
    SDL_AudioSpec got{};
    // The last argument allows no deviation from the wanted format; SDL converts if the hardware
    // differs. That is why `got` is not consulted and the sample rate stays as requested.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (id == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return device;
    }
    device->_sdlDevice = id;
    // SDL opens devices paused; callbacks begin only with this call, after the id is stored.
    SDL_PauseAudioDevice(id, 0);
    return device;
}

// `length` is in bytes: 8192 bytes are 1024 frames of two 4-byte floats.
void AudioDevice::Callback(void* self, unsigned char* stream, int length)
{
    static_cast<AudioDevice*>(self)->Mix(reinterpret_cast<float*>(stream),
                                         length / static_cast<int>(sizeof(float) * Channels));
}

void AudioDevice::SetListenerPosition(float x, float y, float z)
{
    std::lock_guard lock(_mutex);
    _listener = {x, y, z};
}

void AudioDevice::Register(AudioSource* source)
{
    std::lock_guard lock(_mutex);
    _sources.push_back(source);
}

// Waits for a running block to finish, so the mixer no longer holds the pointer once this returns.
// The source's destructor relies on that.
void AudioDevice::Unregister(AudioSource* source)
{
    std::lock_guard lock(_mutex);
    _sources.erase(std::remove(_sources.begin(), _sources.end(), source), _sources.end());
}

std::vector<float> AudioDevice::Render(int frames)
{
    std::vector<float> out(static_cast<size_t>(std::max(frames, 0)) * Channels);
    Mix(out.data(), frames);
    return out;
}

void AudioDevice::Mix(float* out, int frames)
{
    if (frames <= 0)
        return;
    // Sources add to the buffer instead of overwriting it, so it has to start at zero.
    std::memset(out, 0, sizeof(float) * frames * Channels);
    std::lock_guard lock(_mutex);
    for (AudioSource* source : _sources)
        source->MixInto(out, frames, _sampleRate, _listener);
    // Clamping waits until everything is summed: sources at 0.8 and 0.7 make 1.5, which goes out
    // as 1. The history below records the clamped values.
    for (int i = 0; i < frames * Channels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    for (int f = 0; f < frames; ++f)
    {
        for (int c = 0; c < Channels; ++c)
            _history[c][_historyPos] = out[f * Channels + c];
        _historyPos = (_historyPos + 1) % DeviceHistory;
    }
}

// `_historyPos` is the next slot to write, so the newest n samples end just before it. With n = 4
// and a position of 2, the slots read are 8190, 8191, 0 and 1. A request longer than the history
// is filled with zeros at the front.
void AudioDevice::GetOutputData(std::vector<float>& samples, int channel) const
{
    std::lock_guard lock(_mutex);
    const auto& h = _history[std::clamp(channel, 0, Channels - 1)];
    const size_t n = std::min(samples.size(), DeviceHistory);
    std::fill(samples.begin(), samples.end(), 0.0f);
    for (size_t i = 0; i < n; ++i)
        samples[samples.size() - n + i] = h[(_historyPos + DeviceHistory - n + i) % DeviceHistory];
}

LiveAudioFeed::LiveAudioFeed(int channels, int frequency, size_t maxBufferedFrames)
    : _channels(channels), _frequency(frequency), _maxFrames(maxBufferedFrames)
{
    if (channels < 1 || channels > 8)
        throw ArgumentOutOfRangeException("channels");
    if (frequency < 1000 || frequency > 384000)
        throw ArgumentOutOfRangeException("frequency");
}

// Queues whole frames only: 7 stereo samples become 3 frames and the last sample is ignored. When
// the queue exceeds its limit the oldest frames are dropped. Both sizes are multiples of the
// channel count, so the trim never splits a frame. The result counts the frames taken in, before
// trimming.
size_t LiveAudioFeed::Push(std::span<const float> samples)
{
    std::lock_guard lock(_mutex);
    const size_t whole = samples.size() / _channels * _channels;
    _samples.insert(_samples.end(), samples.begin(), samples.begin() + whole);
    const size_t max = _maxFrames * _channels;
    if (_samples.size() > max)
        _samples.erase(_samples.begin(), _samples.begin() + (_samples.size() - max));
    return whole / _channels;
}

// Takes one frame or nothing: on false, `frame` is left untouched. The caller must provide room
// for one float per channel.
bool LiveAudioFeed::Pop(float* frame)
{
    std::lock_guard lock(_mutex);
    if (_samples.size() < static_cast<size_t>(_channels))
        return false;
    for (int c = 0; c < _channels; ++c)
    {
        frame[c] = _samples.front();
        _samples.pop_front();
    }
    return true;
}

size_t LiveAudioFeed::BufferedFrames() const
{
    std::lock_guard lock(_mutex);
    return _samples.size() / _channels;
}

void LiveAudioFeed::Clear()
{
    std::lock_guard lock(_mutex);
    _samples.clear();
}

AudioSource::AudioSource(AudioDevice& device) : _device(device)
{
    _history[0].assign(OutputHistory, 0);
    _history[1].assign(OutputHistory, 0);
    _device.Register(this);
}

AudioSource::~AudioSource()
{
    _device.Unregister(this);
}

// Holds the device's mutex to the end of the enclosing method. The mutex is not recursive, so a
// method that uses this must not call another that does.
#define ZENVAR_AUDIO_LOCK std::lock_guard lock(_device._mutex)

// Ends the main voice, and the new clip is not heard until `Play` copies it there. One-shots
// already sounding go on.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip)
{
    ZENVAR_AUDIO_LOCK;
    _clip = std::move(clip);
    _main = {};
    _playing = false;
}

std::shared_ptr<AudioClip> AudioSource::Clip() const
{
    ZENVAR_AUDIO_LOCK;
    return _clip;
}

void AudioSource::SetFeed(std::shared_ptr<LiveAudioFeed> feed)
{
    ZENVAR_AUDIO_LOCK;
    _feed = std::move(feed);
    // Silence is held until the first frame is popped from the new feed.
    _feedFrame = {};
    _feedPhase = 0;
}

void AudioSource::SetVolume(float volume)
{
    ZENVAR_AUDIO_LOCK;
    // NaN is replaced before the clamp, which would let it through; infinity also becomes 0.
    _volume = std::clamp(std::isfinite(volume) ? volume : 0.0f, 0.0f, 1.0f);
}

float AudioSource::Volume() const
{
    ZENVAR_AUDIO_LOCK;
    return _volume;
}

void AudioSource::SetPitch(float pitch)
{
    ZENVAR_AUDIO_LOCK;
    // The lower limit keeps the step through a clip above zero, so a voice always moves forward.
    _pitch = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.01f, 4.0f);
}

void AudioSource::SetLoop(bool loop)
{
    ZENVAR_AUDIO_LOCK;
    _loop = loop;
}

void AudioSource::SetOutputGroup(AudioMixerGroup* group)
{
    ZENVAR_AUDIO_LOCK;
    _group = group;
}

void AudioSource::SetMute(bool mute)
{
    ZENVAR_AUDIO_LOCK;
    _mute = mute;
}

void AudioSource::SetSpatialBlend(float blend)
{
    ZENVAR_AUDIO_LOCK;
    _spatialBlend = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::SetPosition(float x, float y, float z)
{
    ZENVAR_AUDIO_LOCK;
    _position = {x, y, z};
}

void AudioSource::SetDistances(float minDistance, float maxDistance)
{
    ZENVAR_AUDIO_LOCK;
    _minDistance = std::max(0.0f, minDistance);
    // The maximum is never below the minimum: distances of 10 and 5 are stored as 10 and 10, a
    // hard cut at 10.
    _maxDistance = std::max(_minDistance, maxDistance);
}

// Starts from the beginning. With neither a clip nor a feed the source stays stopped; with both,
// `MixInto` plays the feed.
void AudioSource::Play()
{
    ZENVAR_AUDIO_LOCK;
    _main.Clip = _clip;
    _main.Position = 0;
    _playing = _clip != nullptr || _feed != nullptr;
}

void AudioSource::Stop()
{
    ZENVAR_AUDIO_LOCK;
    _playing = false;
    _main.Position = 0;
    _oneShots.clear();
}

// Unlike `Stop`, this keeps the position and lets one-shots ring out, so `IsPlaying` may remain
// true for a while.
void AudioSource::Pause()
{
    ZENVAR_AUDIO_LOCK;
    _playing = false;
}

bool AudioSource::IsPlaying() const
{
    ZENVAR_AUDIO_LOCK;
    return _playing || !_oneShots.empty();
}

// The position counts frames of the clip, not of the output: 22050 at 44100 Hz is 0.5 s.
float AudioSource::Time() const
{
    ZENVAR_AUDIO_LOCK;
    return _clip ? static_cast<float>(_main.Position / _clip->Frequency()) : 0.0f;
}

void AudioSource::SetTime(float seconds)
{
    ZENVAR_AUDIO_LOCK;
    if (_clip)
        _main.Position = std::clamp<double>(seconds * _clip->Frequency(), 0, _clip->SampleFrames());
}

// Each call adds an independent voice, so the same clip can overlap itself. The scale has no upper
// limit here.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale)
{
    if (!clip)
        return;
    ZENVAR_AUDIO_LOCK;
    _oneShots.push_back({std::move(clip), 0, std::max(0.0f, volumeScale)});
}

void AudioSource::GetOutputData(std::vector<float>& samples, int channel) const
{
    ZENVAR_AUDIO_LOCK;
    const auto& h = _history[std::clamp(channel, 0, 1)];
    const size_t n = std::min(samples.size(), OutputHistory);
    std::fill(samples.begin(), samples.end(), 0.0f);
    for (size_t i = 0; i < n; ++i)
        samples[samples.size() - n + i] = h[(_historyPos + OutputHistory - n + i) % OutputHistory];
}

void AudioSource::GetSpectrumData(std::vector<float>& spectrum, int channel, FFTWindow window) const
{
    // The transform needs twice as many samples as it yields bins, and those must fit in the
    // history. A power of two shares no bit with its predecessor: 64 & 63 is 0, while 96 & 95 is
    // 64 and is refused.
    if (spectrum.size() < 64 || spectrum.size() > OutputHistory / 2 || (spectrum.size() & (spectrum.size() - 1)) != 0)
        throw ArgumentException("The spectrum size must be a power of two from 64 to 2048");
    std::vector<float> signal(spectrum.size() * 2);
    // Takes the lock only for the copy, so the transform below does not hold up the mixer.
    GetOutputData(signal, channel);
    ComputeSpectrum(signal, spectrum, window);
}

#undef ZENVAR_AUDIO_LOCK

// Adds one voice to the output and to the source's own history, moving `step` clip frames per
// output frame: a 24000 Hz clip on a 48000 Hz device steps by 0.5. Returns false once a voice that
// does not loop is past its end, or when the clip is empty. A voice that reaches its end exactly
// with the block is reported in the next one.
bool AudioSource::MixVoice(Voice& voice, float* out, int frames, double step, float gain, bool loop,
                           float* history0, float* history1)
{
    const AudioClip& clip = *voice.Clip;
    const auto& samples = clip.Samples();
    const int channels = clip.Channels();
    const int length = clip.SampleFrames();
    if (length == 0)
        return false;
    for (int f = 0; f < frames; ++f)
    {
        if (voice.Position >= length)
        {
            if (!loop)
                return false;
            // Keeps the overshoot so that the loop stays in time: position 100.5 in a clip of 100
            // frames becomes 0.5.
            voice.Position = std::fmod(voice.Position, static_cast<double>(length));
        }
        // Linear interpolation between the two frames around the position.
        const int i0 = static_cast<int>(voice.Position);
        // On the last frame a loop blends into frame 0, while a single pass repeats the last frame
        // instead of reading past the end.
        const int i1 = i0 + 1 < length ? i0 + 1 : (loop ? 0 : i0);
        const float t = static_cast<float>(voice.Position - i0);
        float frame[2];
        for (int c = 0; c < 2; ++c)
        {
            // Mono feeds both sides; of more than two channels only the first two are heard.
            const int sc = std::min(c, channels - 1);
            const float a = samples[static_cast<size_t>(i0) * channels + sc];
            const float b = samples[static_cast<size_t>(i1) * channels + sc];
            frame[c] = (a + (b - a) * t) * voice.Scale * gain;
        }
        out[f * 2] += frame[0];
        out[f * 2 + 1] += frame[1];
        history0[f] += frame[0];
        history1[f] += frame[1];
        voice.Position += step;
    }
    return true;
}

// Runs inside `AudioDevice::Mix` with the device's mutex already held, so it must not lock it
// again.
void AudioSource::MixInto(float* out, int frames, int outputRate, const std::array<float, 3>& listener)
{
    std::vector<float> mine[2] = {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
    // Muting only zeroes the gain. Voices still advance, so unmuting resumes where the sound would
    // have been.
    float gain = _mute ? 0 : _volume;
    // A group's gain includes its parents up to Master; sources without one play into Master.
    gain *= _group != nullptr ? _group->Gain() : _device._mixer.Master().Gain();
    if (_spatialBlend > 0)
    {
        const float dx = _position[0] - listener[0];
        const float dy = _position[1] - listener[1];
        const float dz = _position[2] - listener[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        float attenuation = 1;
        if (distance >= _maxDistance)
            attenuation = 0;
        else if (distance > _minDistance)
            attenuation = 1 - (distance - _minDistance) / (_maxDistance - _minDistance);
        // Blends between flat and distance-based volume. With distances 1 and 11, a listener 6
        // away gives an attenuation of 0.5, and a blend of 0.5 then gives a gain of 0.75.
        gain *= 1 - _spatialBlend + _spatialBlend * attenuation;
    }
    if (_playing && _feed)
    {
        const int channels = _feed->Channels();
        const double step = static_cast<double>(_feed->Frequency()) / outputRate * _pitch;
        for (int f = 0; f < frames; ++f)
        {
            // The phase counts feed frames that are due. A step of 0.5 pops every second output
            // frame and repeats the held one between; a step of 2 pops two and keeps the later. An
            // empty feed yields silence but does not stop the source.
            _feedPhase += step;
            while (_feedPhase >= 1)
            {
                _feedPhase -= 1;
                if (!_feed->Pop(_feedFrame.data()))
                    _feedFrame = {};
            }
            for (int c = 0; c < 2; ++c)
                mine[c][f] = _feedFrame[std::min(c, channels - 1)] * gain;
        }
        for (int f = 0; f < frames; ++f)
        {
            out[f * 2] += mine[0][f];
            out[f * 2 + 1] += mine[1][f];
        }
    }
    else if (_playing && _main.Clip)
    {
        const double step = static_cast<double>(_main.Clip->Frequency()) / outputRate * _pitch;
        if (!MixVoice(_main, out, frames, step, gain, _loop, mine[0].data(), mine[1].data()))
        {
            _playing = false;
            // Leaves the position at the end, so `Time` reports the full length after a clip has
            // run out.
            _main.Position = _main.Clip->SampleFrames();
        }
    }
    for (size_t i = 0; i < _oneShots.size();)
    {
        Voice& voice = _oneShots[i];
        const double step = static_cast<double>(voice.Clip->Frequency()) / outputRate * _pitch;
        // One-shots never loop and do not depend on `_playing`. After an erase the next voice sits
        // at index i, so i is not advanced.
        if (!MixVoice(voice, out, frames, step, gain, false, mine[0].data(), mine[1].data()))
            _oneShots.erase(_oneShots.begin() + static_cast<long>(i));
        else
            ++i;
    }
    // Written for silent blocks too, which keeps this history in step with the device's output.
    for (int f = 0; f < frames; ++f)
    {
        _history[0][_historyPos] = mine[0][f];
        _history[1][_historyPos] = mine[1][f];
        _historyPos = (_historyPos + 1) % OutputHistory;
    }
}

} // namespace Zenvar::Audio
