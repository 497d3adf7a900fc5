/*
 * Exercises the audio mixer, clip decoding, live feeds and spectrum analysis without sound
 * hardware. The tests create a silent device, attach sources to it and pull frames with Render,
 * which is what moves playback forward, so they compare exact samples and control timing by frame
 * counts. Rendered output is interleaved stereo, so out[2 * n] is the left sample of frame n.
 * Clips come from small helpers that build constant signals and WAV images in memory. One test
 * instead runs rendering, feeding and source changes on separate threads and checks no levels.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/AudioException.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/LiveAudioFeed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

using namespace Zenvar::Audio;

namespace
{

// The sample vector is interleaved, so it holds frames * channels values, and a frame count means
// the same playing time for mono and stereo.
std::shared_ptr<AudioClip> Constant(float value, int frames, int channels = 1, int rate = 48000)
{
    return std::make_shared<AudioClip>("c", channels, rate, std::vector<float>(frames * channels, value));
}

// Builds a WAV image in memory: a 44-byte header followed by the data as given. The arguments are
// not checked, which lets the broken-file cases ask for zero channels or an odd rate and still get
// an otherwise regular header.
std::vector<uint8_t> Wav(int format, int channels, int rate, int bits, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> w;
    // WAV fields are little-endian, so the lowest byte goes first whatever the host's byte order.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { w.push_back(v & 0xff); w.push_back(v >> 8); };
    w.insert(w.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts what follows it: 4 bytes for WAVE, 8 + 16 for the fmt chunk, 8 for the
    // data chunk's header, together 36, plus the samples.
    u32(36 + static_cast<uint32_t>(data.size()));
    w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(static_cast<uint16_t>(format));
    u16(static_cast<uint16_t>(channels));
    u32(rate);
    // Bytes per second, then bytes per frame: 2 channels of 16 bits at 22050 Hz give 88200 and 4.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    w.insert(w.end(), {'d', 'a', 't', 'a'});
    u32(static_cast<uint32_t>(data.size()));
    w.insert(w.end(), data.begin(), data.end());
    return w;
}

TEST(AudioMixing, TwoSourcesInTwoGroupsMixAtTheGroupVolumes)
{
    auto device = AudioDevice::CreateSilent(48000);
    AudioMixer& mixer = device->Mixer();
    auto& music = mixer.AddGroup("Music");
    auto& effects = mixer.AddGroup("SFX");
    mixer.ExposeVolume("MusicVolume", music);
    mixer.ExposeVolume("SFXVolume", effects);
    ASSERT_TRUE(mixer.SetFloat("MusicVolume", -6.0206f)); // half
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", AudioMixer::LinearToDecibels(0.25f)));
    // A name that was not exposed is reported by the return value, not by an exception.
    EXPECT_FALSE(mixer.SetFloat("Nothing", 0));

    AudioSource a(*device);
    a.SetClip(Constant(0.4f, 1000));
    a.SetOutputGroup(&music);
    a.Play();
    AudioSource b(*device);
    // This clip is stereo and the other mono, so equal results in both channels also show that
    // mono is spread to left and right at full level.
    b.SetClip(Constant(0.8f, 1000, 2));
    b.SetOutputGroup(&effects);
    b.SetVolume(0.5f);
    b.Play();

    auto out = device->Render(100);
    // 0.4 * 0.5 + 0.8 * 0.5 * 0.25 = 0.3 in both channels.
    for (float s : out)
        ASSERT_NEAR(s, 0.3f, 1e-4f);
    // At -80 dB the gain is 0.0001, so b adds at most 0.00004, which is inside the tolerance, and
    // a's 0.4 * 0.5 = 0.2 remains. The clips are 1000 frames long and the test renders 111, so
    // neither source ends in between.
    mixer.SetFloat("SFXVolume", AudioMixer::MinDecibels);
    out = device->Render(10);
    EXPECT_NEAR(out[0], 0.2f, 1e-4f);
    EXPECT_NEAR(*mixer.GetFloat("SFXVolume"), -80, 1e-4f);
    // The master volume applies on top of the group volumes: 0.2 * 0.5 = 0.1.
    mixer.Master().SetVolumeDecibels(-6.0206f);
    EXPECT_NEAR(device->Render(1)[0], 0.1f, 1e-4f);
}

TEST(AudioMixing, ClipsEndLoopPitchAndOneShots)
{
    auto device = AudioDevice::CreateSilent(8000);
    AudioSource source(*device);
    // A ramp 0, 0.1, 0.2, 0.3 at 8 kHz.
    source.SetClip(AudioClip::FromFloats("ramp", std::vector<float>{0, 0.1f, 0.2f, 0.3f}, 1, 8000));
    source.Play();
    // Six frames are asked of a four-frame clip. Frame 1 is at out[2], frame 3 at out[6], and
    // out[8] is the first frame past the end.
    auto out = device->Render(6);
    EXPECT_NEAR(out[2], 0.1f, 1e-5f);
    EXPECT_NEAR(out[6], 0.3f, 1e-5f);
    EXPECT_EQ(out[8], 0); // ended
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(true);
    source.SetPitch(0.5f); // half speed: every other sample is interpolated
    // Play after the clip has ended starts again from its beginning. The read positions are then
    // 0, 0.5, 1 and 1.5, so frame 1 lies halfway between 0 and 0.1, and frame 3 halfway between
    // 0.1 and 0.2.
    source.Play();
    out = device->Render(4);
    EXPECT_NEAR(out[2], 0.05f, 1e-5f);
    EXPECT_NEAR(out[6], 0.15f, 1e-5f);
    EXPECT_TRUE(source.IsPlaying());

    // Stopping the looping clip leaves the one-shots as the sole sound, and the pitch is reset so
    // that they play at their own speed.
    source.Stop();
    source.SetPitch(1);
    // Frame 0 holds both shots, 0.5 * 0.5 + 0.5 * 1 = 0.75. The second shot is one frame long, so
    // frame 1 has just 0.25, and frame 2 is silent.
    source.PlayOneShot(Constant(0.5f, 2, 1, 8000), 0.5f);
    source.PlayOneShot(Constant(0.5f, 1, 1, 8000), 1);
    out = device->Render(3);
    EXPECT_NEAR(out[0], 0.75f, 1e-5f);
    EXPECT_NEAR(out[2], 0.25f, 1e-5f);
    EXPECT_EQ(out[4], 0);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMixing, ClipRateIsConvertedToTheOutputRate)
{
    auto device = AudioDevice::CreateSilent(48000);
    AudioSource source(*device);
    source.SetClip(Constant(0.5f, 24000, 1, 24000)); // one second
    source.Play();
    // 24000 clip frames last 48000 output frames. Rendering stops 10 frames before that end and
    // then goes 10 beyond it; without rate conversion the source would already have ended halfway.
    device->Render(48000 - 10);
    EXPECT_TRUE(source.IsPlaying());
    device->Render(20);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMixing, PositionalSourcesFadeWithTheListenerDistance)
{
    auto device = AudioDevice::CreateSilent(48000);
    AudioSource source(*device);
    source.SetClip(Constant(1, 100));
    source.SetLoop(true);
    source.SetSpatialBlend(1);
    // Full volume up to 1 unit, silence from 11. At distance 6 the gain is 1 - (6 - 1) / (11 - 1)
    // = 0.5, with the listener still at its starting place.
    source.SetDistances(1, 11);
    source.SetPosition(6, 0, 0);
    source.Play();
    EXPECT_NEAR(device->Render(1)[0], 0.5f, 1e-5f);
    device->SetListenerPosition(6, 0, 20);
    EXPECT_NEAR(device->Render(1)[0], 0, 1e-5f);
    // A blend of 0.5 averages the unpositioned level 1 with the distance-faded level 0.
    source.SetSpatialBlend(0.5f);
    EXPECT_NEAR(device->Render(1)[0], 0.5f, 1e-5f);
}

TEST(AudioMixing, RecentOutputOfASourceAndOfTheDevice)
{
    auto device = AudioDevice::CreateSilent(8000);
    AudioSource source(*device);
    source.SetClip(AudioClip::FromFloats("r", std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f}, 1, 8000));
    source.SetVolume(0.5f);
    source.Play();
    device->Render(5);
    // The newest three samples come back oldest first and after the source volume: 0.3, 0.4 and
    // 0.5 become 0.15, 0.2 and 0.25.
    std::vector<float> recent(3);
    source.GetOutputData(recent, 0);
    EXPECT_NEAR(recent[0], 0.15f, 1e-5f);
    EXPECT_NEAR(recent[2], 0.25f, 1e-5f);
    device->GetOutputData(recent, 1);
    EXPECT_NEAR(recent[2], 0.25f, 1e-5f);
}

TEST(AudioMixing, LiveFeedPlaysWhatArrivedThenSilence)
{
    auto device = AudioDevice::CreateSilent(8000);
    // Two channels at the device's own rate, so samples pass through unchanged, with a buffer of 4
    // frames that the last push of 10 overruns.
    auto feed = std::make_shared<LiveAudioFeed>(2, 8000, 4);
    AudioSource source(*device);
    source.SetFeed(feed);
    source.Play();
    // Push counts frames, not samples: six values make three stereo frames.
    EXPECT_EQ(feed->Push(std::vector<float>{0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f}), 3u);
    // One frame more than has arrived; the missing fourth is filled with silence.
    auto out = device->Render(4);
    EXPECT_NEAR(out[0], 0.1f, 1e-6f);
    EXPECT_NEAR(out[1], -0.1f, 1e-6f);
    EXPECT_NEAR(out[4], 0.3f, 1e-6f);
    EXPECT_EQ(out[6], 0);
    // The buffer keeps only its newest frames.
    feed->Push(std::vector<float>(2 * 10, 0.5f));
    EXPECT_EQ(feed->BufferedFrames(), 4u);
}

TEST(AudioClips, DecodedStreamIsReadToItsEnd)
{
    // A decoder handing out 5000 stereo samples in pieces of at most 3000, the last
    // piece ending inside a frame.
    int produced = 0;
    auto clip = AudioClip::FromStream("radio", 2, 22050,
                                      [&](std::span<float> out)
                                      {
                                          // The total of 5001 samples is odd, which leaves half a
                                          // stereo frame at the end. Once they are handed out n is
                                          // 0, and that tells the reader the stream is over.
                                          const size_t n = std::min<size_t>({out.size(), 3000, size_t(5001 - produced)});
                                          for (size_t i = 0; i < n; ++i)
                                              out[i] = static_cast<float>(produced + static_cast<int>(i)) / 10000;
                                          produced += static_cast<int>(n);
                                          return n;
                                      });
    // 5001 / 2 gives 2500 whole frames and the leftover sample is dropped, so index 4999 is the
    // right channel of the last frame.
    EXPECT_EQ(clip->SampleFrames(), 2500);
    EXPECT_FLOAT_EQ(clip->Samples()[4999], 0.4999f);
    // This decoder always claims a full buffer and never returns 0, so the limit in the last
    // argument is what ends the read.
    EXPECT_THROW(AudioClip::FromStream("endless", 1, 8000, [](std::span<float> out) { return out.size(); }, 100000),
                 AudioException);
}

TEST(AudioClips, WavFormatsAndBrokenFiles)
{
    // Little-endian 0x4000 is 16384, and 16384 / 32768 = 0.5; 0xC000 is the same amount below
    // zero.
    auto pcm16 = AudioClip::FromWav("a", Wav(1, 2, 22050, 16, {0x00, 0x40, 0x00, 0xC0}));
    EXPECT_EQ(pcm16->Channels(), 2);
    EXPECT_EQ(pcm16->Frequency(), 22050);
    EXPECT_NEAR(pcm16->Samples()[0], 0.5f, 1e-6f);
    EXPECT_NEAR(pcm16->Samples()[1], -0.5f, 1e-6f);
    // 8-bit WAV samples are unsigned with silence at 128, so 0 maps to -1 and 192 to 64 / 128 =
    // 0.5.
    auto pcm8 = AudioClip::FromWav("b", Wav(1, 1, 8000, 8, {0, 128, 192}));
    EXPECT_NEAR(pcm8->Samples()[0], -1, 1e-6f);
    EXPECT_NEAR(pcm8->Samples()[2], 0.5f, 1e-6f);
    // The sign sits in the third byte: 0xC00000 is -4194304, and divided by 8388608 that is -0.5.
    auto pcm24 = AudioClip::FromWav("c", Wav(1, 1, 8000, 24, {0x00, 0x00, 0xC0}));
    EXPECT_NEAR(pcm24->Samples()[0], -0.5f, 1e-6f);
    float f = 0.25f;
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &f, 4);
    EXPECT_FLOAT_EQ(AudioClip::FromWav("d", Wav(3, 1, 8000, 32, bytes))->Samples()[0], 0.25f);

    // The data header still promises 4 bytes while 2 remain.
    auto truncated = Wav(1, 1, 8000, 16, {1, 2, 3, 4});
    truncated.resize(truncated.size() - 2);
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'},
        truncated,
        Wav(2, 1, 8000, 4, {1, 2}),     // ADPCM
        Wav(1, 0, 8000, 16, {1, 2}),    // no channels
        Wav(1, 1, 10, 16, {1, 2}),      // absurd rate
    };
    for (const auto& wav : bad)
        EXPECT_THROW(AudioClip::FromWav("x", wav), AudioException);
}

// Passes by finishing: the levels depend on thread timing, so none are checked. Its worth lies in
// crashes, hangs or reports from a race detector.
TEST(ConcurrencyAudio, SourcesChangeWhileTheMixerRuns)
{
    auto device = AudioDevice::CreateSilent(48000);
    auto& group = device->Mixer().AddGroup("Music");
    device->Mixer().ExposeVolume("MusicVolume", group);
    AudioSource source(*device);
    source.SetOutputGroup(&group);
    auto feed = std::make_shared<LiveAudioFeed>(1, 48000);
    std::thread mixer([&] { for (int i = 0; i < 200; ++i) device->Render(256); });
    std::thread decoder([&] { for (int i = 0; i < 200; ++i) feed->Push(std::vector<float>(256, 0.1f)); });
    for (int i = 0; i < 200; ++i)
    {
        source.SetClip(Constant(0.1f, 64));
        source.Play();
        source.PlayOneShot(Constant(0.1f, 32));
        device->Mixer().SetFloat("MusicVolume", -static_cast<float>(i % 40));
        // Switches from clips to the live feed while the decoder thread may still be pushing into
        // it.
        if (i == 100)
        {
            source.SetFeed(feed);
            source.Play();
        }
    }
    // Both threads use device and feed by reference, so they must end before those locals are
    // destroyed.
    mixer.join();
    decoder.join();
    SUCCEED();
}

} // namespace

namespace
{

TEST(AudioSpectrum, ASinePeaksInItsBinOfTheSourceOutput)
{
    // 8 kHz output, 2048-sample analysis: bins of 8000 / 2048 Hz. A 1000 Hz sine sits
    // exactly on bin 256.
    auto device = AudioDevice::CreateSilent(8000);
    std::vector<float> sine(8000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.8f * static_cast<float>(std::sin(2 * 3.14159265358979 * 1000 * i / 8000.0));
    AudioSource source(*device);
    source.SetClip(AudioClip::FromFloats("sine", sine, 1, 8000));
    source.Play();
    // More than the 2048 samples analysed, so the window holds nothing but sine, and less than the
    // clip's 8000, so it has not ended.
    device->Render(4000);
    std::vector<float> spectrum(1024);
    source.GetSpectrumData(spectrum, 0, FFTWindow::BlackmanHarris);
    const auto peak = std::max_element(spectrum.begin(), spectrum.end()) - spectrum.begin();
    EXPECT_EQ(peak, 256);
    // A real sine splits evenly between positive and negative frequencies, so its bin shows half
    // the amplitude, 0.8 / 2.
    EXPECT_NEAR(spectrum[256], 0.4f, 0.02f);
    EXPECT_LT(spectrum[300], 0.001f);
    EXPECT_LT(spectrum[10], 0.001f);
    // 1000 is not a power of two, and such a size is refused with an exception.
    std::vector<float> odd(1000);
    EXPECT_THROW(source.GetSpectrumData(odd, 0, FFTWindow::Hanning), Zenvar::ArgumentException);
}

} // namespace
