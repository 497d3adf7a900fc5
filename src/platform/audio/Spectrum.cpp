/*
 * Turns a block of samples into a magnitude spectrum. ComputeSpectrum checks the sizes, scales
 * each sample by Window, then runs a complex FFT in place: first a reordering, then passes that
 * join ever longer blocks. No state is kept between calls, and `spectrum` is written only in the
 * last loop, so a rejected call leaves it untouched.
 */
#include "platform/audio/Spectrum.h"

#include "platform/base/Exceptions.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace Zenvar::Audio
{

namespace
{

float Window(FFTWindow window, size_t i, size_t n)
{
    // Dividing by n - 1 puts both ends of the shape on real samples: with n = 128 the triangle is
    // 0 at samples 0 and 127 and peaks between 63 and 64.
    const double x = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n - 1);
    switch (window)
    {
    case FFTWindow::Rectangular:
        return 1;
    case FFTWindow::Triangle:
        return static_cast<float>(1 - std::abs((static_cast<double>(i) - (n - 1) / 2.0) / ((n - 1) / 2.0)));
    case FFTWindow::Hamming:
        return static_cast<float>(0.54 - 0.46 * std::cos(x));
    case FFTWindow::Hanning:
        return static_cast<float>(0.5 - 0.5 * std::cos(x));
    case FFTWindow::Blackman:
        return static_cast<float>(0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2 * x));
    case FFTWindow::BlackmanHarris:
        return static_cast<float>(0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) -
                                  0.01168 * std::cos(3 * x));
    }
    return 1;
}

} // namespace

void ComputeSpectrum(std::span<const float> signal, std::span<float> spectrum, FFTWindow window)
{
    const size_t n = signal.size();
    if (n < 128 || n > 8192 || (n & (n - 1)) != 0 || spectrum.size() != n / 2)
        throw ArgumentException("The spectrum needs a power-of-two signal of 128..8192 samples and half as many bins");
    std::vector<std::complex<double>> data(n);
    double windowSum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = Window(window, i, n);
        windowSum += w;
        data[i] = signal[i] * w;
    }
    // Iterative radix-2 transform.
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        // Adds one to j with its bits in reverse order, so for n = 8 it runs 4, 2, 6 and so on;
        // the butterflies below need this order.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Swapping only when i < j keeps a pair from being swapped back.
        if (i < j)
            std::swap(data[i], data[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<double> w(1);
            for (size_t k = 0; k < length / 2; ++k)
            {
                const auto u = data[i + k];
                const auto v = data[i + k + length / 2] * w;
                data[i + k] = u + v;
                data[i + k + length / 2] = u - v;
                w *= step;
            }
        }
    }
    // Real input mirrors the upper half, so n / 2 bins suffice.
    for (size_t k = 0; k < n / 2; ++k)
        spectrum[k] = static_cast<float>(std::abs(data[k]) / windowSum);
}

} // namespace Zenvar::Audio
