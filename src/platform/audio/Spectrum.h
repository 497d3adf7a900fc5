#pragma once

#include <span>

namespace Zenvar::Audio
{

enum class FFTWindow
{
    Rectangular,
    Triangle,
    Hamming,
    Hanning,
    Blackman,
    BlackmanHarris
};

// Magnitude spectrum of `signal` (a power of two, 128..8192 samples) into
// `spectrum` (half as many bins): bin k covers k × rate / signal.size() Hz. The
// magnitudes are normalised by the window's sum, so a sine of amplitude A centred in
// a bin reads about A / 2 there.
void ComputeSpectrum(std::span<const float> signal, std::span<float> spectrum, FFTWindow window);

} // namespace Zenvar::Audio
