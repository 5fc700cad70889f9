/*
 * Measures how loud a decoded audio stream is window by window, and checks stretches of it for
 * sound, silence or a tone. soundLevels takes the decoded WAV bytes, parses them and fills one
 * level per window plus a mono mix. The mix is transformed only when dominantHz is first asked
 * for. The three checks at the end share everyWindow, which picks the windows, guards the index
 * and words the failure, while each check supplies its own test of one window.
 */
#include "tests/support/oracle/sound_levels.h"

#include "tests/support/oracle/decoded_sound.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>

namespace kestrel::test {
namespace {

constexpr int kSampleRate = kDecodedSoundRateHz;
constexpr double kShortestWindowS = 0.005;
// fft relies on the power of two. At 48 kHz the bins lie 48000 / 8192 = 5.86 Hz apart, and a 100
// ms window fills 4800 of the 8192 places; of a window longer than that, only the first 8192
// samples are transformed.
constexpr size_t kTransformSize = 8192;  // the window zero-padded to a power of two
constexpr double kToneFloorDbfs = -60;

// The transform's twiddle factors, made once: a table read costs less than a complex product
// a butterfly, and tests judge thousands of windows.
const std::vector<std::complex<double>>& twiddles() {
    // A function-local static is initialised once even when several threads arrive together, and
    // is only read afterwards.
    static const std::vector<std::complex<double>> table = [] {
        std::vector<std::complex<double>> t(kTransformSize / 2);
        for (size_t k = 0; k < t.size(); ++k) {
            // Entry k is a turn of -k/8192 of a circle. Half the circle is enough, since fft gets
            // the other half by subtracting.
            const double angle = -2 * M_PI * double(k) / double(kTransformSize);
            t[k] = {std::cos(angle), std::sin(angle)};
        }
        return t;
    }();
    return table;
}

// The Hann window of `count` samples, made once a length (the windows of one call share it).
const std::vector<double>& hannOf(size_t count) {
    // Each thread keeps its own weights, so no lock is needed. The returned reference holds good
    // until the same thread asks for another length, which refills the vector.
    thread_local size_t made_for = 0;
    thread_local std::vector<double> weights;
    if (made_for != count) {
        weights.resize(count);
        for (size_t i = 0; i < count; ++i) weights[i] = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(count - 1));
        made_for = count;
    }
    return weights;
}

// In-place radix-2 transform. The size must be kTransformSize, because the strides below index a
// twiddle table made for exactly that length.
void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        // j runs through the bit-reversed values of i: the loop adds one from the top bit
        // downwards, carrying as it goes. Swapping only when i < j exchanges each pair once;
        // without that test a second swap would undo the first.
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    const std::vector<std::complex<double>>& w = twiddles();
    for (size_t len = 2; len <= n; len <<= 1) {
        // Shorter stages step through the same table in larger strides: len 8 has stride 1024 and
        // uses entries 0, 1024, 2048 and 3072.
        const size_t stride = n / len;
        for (size_t i = 0; i < n; i += len) {
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w[k * stride];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The frequency in Hz of the strongest component of one window. The samples are weighted by the
// Hann window to curb leakage and zero-padded to the transform size, then the peak bin is refined
// between its neighbours.
double dominantFrequency(const float* samples, size_t count) {
    std::vector<std::complex<double>> spectrum(kTransformSize);
    const std::vector<double>& hann = hannOf(count);
    for (size_t i = 0; i < count && i < kTransformSize; ++i) spectrum[i] = samples[i] * hann[i];
    fft(spectrum);
    // The strongest bin by its squared magnitude: the same bin as by the magnitude, without a
    // square root a bin.
    size_t peak = 1;
    // Bin 0, the constant offset, is never a candidate. Starting at 1 and stopping before the last
    // bin of the lower half also means that peak - 1 and peak + 1 exist for the fit below.
    double peak_norm = std::norm(spectrum[1]);
    for (size_t k = 2; k < kTransformSize / 2 - 1; ++k)
        if (const double here = std::norm(spectrum[k]); here > peak_norm) {
            peak = k;
            peak_norm = here;
        }
    // The peak between bins, from the log magnitudes of its neighbours (Gaussian fit).
    const double a = std::log(std::abs(spectrum[peak - 1]) + 1e-12);
    // The tiny addend keeps the logarithm finite where a bin is exactly zero.
    const double b = std::log(std::abs(spectrum[peak]) + 1e-12);
    const double c = std::log(std::abs(spectrum[peak + 1]) + 1e-12);
    const double curve = a - 2 * b + c;
    // The top of the parabola through the three points, in bins from the peak: a = 1, b = 3, c = 2
    // give curve -3 and offset 0.17, towards the higher neighbour. A curve that is not negative
    // has no top, so the bin's own centre is kept.
    const double offset = curve < 0 ? 0.5 * (a - c) / curve : 0;
    // At 48 kHz, 1000 Hz lies at bin 170.67, so the peak is bin 171 and the offset should come out
    // near -0.33.
    return (double(peak) + offset) * kSampleRate / double(kTransformSize);
}

struct WavSamples {
    int channels = 0;
    std::vector<float> samples;  // interleaved
};

// Builds the value from the last byte down, so bytes 80 BB (hex) read as 0xBB80 = 48000. Size is
// at most 4, and the caller makes sure that the bytes exist.
uint32_t littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | uint8_t(bytes[at + i]);
    return value;
}

// The channel count and the float samples of a WAV stream written to a pipe (its sizes unknown,
// so the data runs to the end).
WavSamples parseWav(const QByteArray& bytes) {
    WavSamples wav;
    // Channels stay 0 on every path that finds no sound data, and soundLevels takes 0 as "no WAV
    // stream".
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return wav;
    qsizetype at = 12;
    int channels = 0;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const uint32_t size = littleEndian(bytes, at + 4, 4);
        at += 8;
        // The channel count is the second 16-bit field of the fmt chunk, after the format tag. The
        // bound covers just these four bytes.
        if (id == "fmt " && at + 4 <= bytes.size()) channels = int(littleEndian(bytes, at + 2, 2));
        if (id == "data") {
            // The chunk's declared size is ignored here. The division drops a trailing part of a
            // sample, and memcpy is used because the data may start at an address not aligned for
            // floats.
            wav.samples.resize(size_t(bytes.size() - at) / sizeof(float));
            std::memcpy(wav.samples.data(), bytes.constData() + at, wav.samples.size() * sizeof(float));
            wav.channels = channels;
            return wav;
        }
        // RIFF chunks are padded to an even length: a chunk of 27 bytes is followed by one filler
        // byte, and missing it would put each later chunk id one byte off.
        at += qsizetype(size) + qsizetype(size & 1);
    }
    return wav;
}

std::string number(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Tenths of a second for the usual windows, hundredths for shorter ones.
int decimalsOf(double window_s) { return window_s < 0.01 - 1e-9 ? 3 : window_s < SoundLevels::kWindowS - 1e-9 ? 2 : 1; }

std::string windowText(const SoundLevels& levels, size_t i) {
    const int decimals = decimalsOf(levels.window_s);
    return "window " + number(double(i) * levels.window_s, decimals) + "-" +
           number(double(i + 1) * levels.window_s, decimals) + " s";
}

// The windows wholly inside [from_s, to_s).
std::pair<size_t, size_t> windowsWithin(const SoundLevels& levels, double from_s, double to_s) {
    // The range is rounded inwards: 0.25 to 0.75 s with 0.1 s windows gives windows 3 to 6, that
    // is 0.3-0.7 s. The 1e-6 absorbs division error, as 0.3 / 0.1 comes out just under 3 and would
    // otherwise lose a window.
    const double first = std::ceil(from_s / levels.window_s - 1e-6);
    const double end = std::floor(to_s / levels.window_s + 1e-6);
    // Clamped before the cast, since converting a negative double to an unsigned type is
    // undefined. The second index is one past the last window.
    return {size_t(std::max(0.0, first)), size_t(std::max(0.0, end))};
}

// Checks every window inside [from_s, to_s) with `fits`; the failure names the first that does not.
template <typename Fits>
::testing::AssertionResult everyWindow(const SoundLevels& levels, double from_s, double to_s, const std::string& want,
                                       Fits fits) {
    // A decoding error fails each check, the one for silence included, so an unreadable stream
    // cannot pass as quiet.
    if (!levels.error.empty()) return ::testing::AssertionFailure() << levels.error;
    const auto [first, end] = windowsWithin(levels, from_s, to_s);
    // A range without a whole window fails too; otherwise a check that looked at nothing would
    // succeed.
    if (first >= end)
        return ::testing::AssertionFailure() << "no whole " << number(levels.window_s * 1000, 0)
                                             << " ms window lies within " << number(from_s, 2) << "-"
                                             << number(to_s, 2) << " s";
    for (size_t i = first; i < end; ++i) {
        // Must come before fits, which indexes the levels with i unchecked.
        if (i >= levels.level_dbfs.size())
            return ::testing::AssertionFailure() << levels.path << " audio " << levels.audio_stream << ": "
                                                 << windowText(levels, i) << " lies past the end of the sound ("
                                                 << number(levels.durationS(), 1) << " s); want " << want
                                                 << "\n" << levels.describe();
        std::string why;
        if (!fits(i, why))
            return ::testing::AssertionFailure() << levels.path << " audio " << levels.audio_stream << ": "
                                                 << windowText(levels, i) << ": " << why << " (want " << want << " from "
                                                 << number(from_s, 2) << " to " << number(to_s, 2) << " s)\n"
                                                 << levels.describe();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// Fills the cache on the first call and returns it from then on, so later changes to mixed or
// level_dbfs are not seen. The separate flag lets a stream without windows count as done too.
const std::vector<double>& SoundLevels::dominantHz() const {
    if (dominant_hz_made_) return dominant_hz_;
    dominant_hz_.clear();
    const size_t frames = mixed.size();
    for (size_t i = 0; i < level_dbfs.size(); ++i) {
        const size_t start = i * window_samples;
        // The inner min keeps the unsigned subtraction from wrapping if start lies past the end.
        // The last window may be shorter than the others.
        const size_t count = std::min(window_samples, frames - std::min(frames, start));
        // Quiet windows get 0 without a transform; toneThroughout reads that 0 as silence.
        dominant_hz_.push_back(level_dbfs[i] < kToneFloorDbfs || count == 0 ? 0 : dominantFrequency(mixed.data() + start, count));
    }
    dominant_hz_made_ = true;
    return dominant_hz_;
}

std::vector<SoundSpan> SoundLevels::spansAbove(double threshold_dbfs) const {
    std::vector<SoundSpan> spans;
    for (size_t i = 0; i < level_dbfs.size(); ++i) {
        if (level_dbfs[i] < threshold_dbfs) continue;
        const double start = double(i) * window_s, end = double(i + 1) * window_s;
        // A window that starts where the last span ends extends it. With threshold -40, levels
        // -20, -30, -90, -25 in 0.1 s windows give 0.0-0.2 and 0.3-0.4 s.
        if (!spans.empty() && std::abs(spans.back().end_s - start) < 1e-9) spans.back().end_s = end;
        else spans.push_back({start, end});
    }
    return spans;
}

std::string SoundLevels::describe(double threshold_dbfs) const {
    std::string text = path + " audio " + std::to_string(audio_stream) + ", " + number(durationS(), 1) + " s: ";
    if (!error.empty()) return text + error;
    const auto spans = spansAbove(threshold_dbfs);
    text += "at or above " + number(threshold_dbfs, 0) + " dBFS ";
    if (spans.empty()) return text + "nowhere";
    const int decimals = decimalsOf(window_s);
    for (size_t i = 0; i < spans.size(); ++i)
        text += (i ? ", " : "") + number(spans[i].start_s, decimals) + "-" + number(spans[i].end_s, decimals) + " s";
    return text;
}

// On failure the result carries the error and no levels; the checks and describe look at error
// first.
SoundLevels soundLevels(const std::string& path, int audio_stream, double window_s) {
    SoundLevels levels;
    levels.path = path;
    levels.audio_stream = audio_stream;
    levels.window_s = std::max(window_s, kShortestWindowS);
    const size_t window_samples = size_t(std::lround(levels.window_s * kSampleRate));
    // The decode check of the same bytes before may have decoded the sound already.
    const DecodedSound sound = decodedSound(path, audio_stream);
    if (!sound.ok) {
        levels.error = sound.error;
        return levels;
    }
    // fromRawData does not copy, so sound has to outlive this call. parseWav copies the samples
    // out, and nothing refers to the raw bytes afterwards.
    const WavSamples wav = parseWav(QByteArray::fromRawData(sound.wav->data(), qsizetype(sound.wav->size())));
    if (wav.channels <= 0) {
        levels.error = "ffmpeg's decoded sound of " + path + " is no WAV stream";
        return levels;
    }
    const size_t channels = size_t(wav.channels);
    const size_t frames = wav.samples.size() / channels;
    // A last window shorter than half a window is left out: too short to say sound or silence.
    levels.window_samples = window_samples;
    // Starts at zero because the channels are added in one by one below.
    levels.mixed.assign(frames, 0.0f);
    // With 4800-sample windows, 12000 frames give three windows, the last of 2400 samples, while
    // 11999 frames give two.
    for (size_t start = 0; start + window_samples / 2 <= frames; start += window_samples) {
        const size_t count = std::min(window_samples, frames - start);
        double squares = 0;
        float* mixed = levels.mixed.data() + start;
        for (size_t i = 0; i < count; ++i)
            for (size_t c = 0; c < channels; ++c) {
                const float v = wav.samples[(start + i) * channels + c];
                // The level is taken from each channel before mixing, so two channels in opposite
                // phase still count as loud although they cancel in the mix.
                squares += double(v) * double(v);
                mixed[i] += v / float(channels);
            }
        const double rms = std::sqrt(squares / double(count * channels));
        // A steady 0.5 gives 20 * log10(0.5) = -6.0 dBFS. Zero is tested apart because its
        // logarithm is minus infinity, and the max lifts still quieter windows to the same floor.
        const double dbfs = std::max(SoundLevels::kFloorDbfs, rms > 0 ? 20 * std::log10(rms) : SoundLevels::kFloorDbfs);
        levels.level_dbfs.push_back(dbfs);
    }
    return levels;
}

::testing::AssertionResult soundThroughout(const SoundLevels& levels, double from_s, double to_s, double min_dbfs) {
    return everyWindow(levels, from_s, to_s, "sound at or above " + number(min_dbfs, 0) + " dBFS",
                       [&](size_t i, std::string& why) {
                           // Set before the verdict, as everyWindow prints it when the window
                           // fails.
                           why = "level " + number(levels.level_dbfs[i], 1) + " dBFS";
                           return levels.level_dbfs[i] >= min_dbfs;
                       });
}

::testing::AssertionResult silenceThroughout(const SoundLevels& levels, double from_s, double to_s, double max_dbfs) {
    return everyWindow(levels, from_s, to_s, "silence at or below " + number(max_dbfs, 0) + " dBFS",
                       [&](size_t i, std::string& why) {
                           why = "level " + number(levels.level_dbfs[i], 1) + " dBFS";
                           return levels.level_dbfs[i] <= max_dbfs;
                       });
}

::testing::AssertionResult toneThroughout(const SoundLevels& levels, double from_s, double to_s, double hz,
                                          double tolerance_hz) {
    return everyWindow(levels, from_s, to_s, "a tone of " + number(hz, 0) + " Hz",
                       [&](size_t i, std::string& why) {
                           // Asked for inside the window test, so the transforms run only once
                           // there is a window to judge, and later windows reuse the result.
                           const std::vector<double>& dominant_hz = levels.dominantHz();
                           const double hz_here = dominant_hz[i];
                           why = hz_here > 0 ? "strongest frequency " + number(hz_here, 0) + " Hz"
                                             : "silence (" + number(levels.level_dbfs[i], 1) + " dBFS)";
                           // A silent window fails whatever the wanted frequency, even one within
                           // tolerance of 0 Hz.
                           return hz_here > 0 && std::abs(hz_here - hz) <= tolerance_hz;
                       });
}

}  // namespace kestrel::test
