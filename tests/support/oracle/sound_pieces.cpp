/*
 * Finds where each of several sound files lies within a source's sound, and judges whether they
 * follow each other without gaps or overlaps. Source and pieces are decoded to mono floats at one
 * rate, the source through the fixture cache. locate then slides each piece along the source by a
 * cross-correlation done with Fourier transforms. SoundPieces keeps the places in the order the
 * caller gave the files, and ok and describe judge and word them from the same limits.
 */
#include "tests/support/oracle/sound_pieces.h"

#include "tests/support/recipe_cache.h"

#include <QProcess>
#include <QStringList>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kestrel::test {
namespace {

using Complex = std::complex<double>;

std::string ms(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", v);
    return text;
}

// The stream's sound as mono samples at SoundPieces::kRateHz; empty with why on failure.
std::vector<float> decodeMono(const std::string& path, int audio_stream, std::string& error) {
    QProcess p;
    p.start("ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-threads", "1", "-i", QString::fromStdString(path),
                       "-map", QString("0:a:%1").arg(audio_stream), "-ac", "1", "-ar",
                       QString::number(SoundPieces::kRateHz), "-f", "f32le", "-"});
    // Up to 10 seconds to start and 10 minutes to finish. A timeout and a non-zero exit code are
    // reported alike, with whatever ffmpeg wrote to its error output.
    if (!p.waitForStarted(10000) || !p.waitForFinished(600000) || p.exitCode() != 0) {
        error = "ffmpeg cannot decode the sound of " + path + ": " + p.readAllStandardError().toStdString();
        return {};
    }
    const QByteArray bytes = p.readAllStandardOutput();
    // The raw f32le bytes are copied straight into floats, which takes a little-endian machine; an
    // incomplete last sample is dropped.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    if (!samples.empty()) std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    if (samples.empty()) error = path + " holds no sound";
    return samples;
}

// The source's sound decoded once per run, through the fixture cache keyed by its content: a
// source many pieces and tests are looked for in is decoded once.
std::vector<float> decodeSourceMono(const std::string& path, int audio_stream, std::string& error) {
    const std::string key = fileContentKey(path);
    // Without a content key there is nothing to file the sound under, so it is decoded directly.
    if (key.empty()) return decodeMono(path, audio_stream, error);
    std::vector<float> samples;
    try {
        // Rate and stream number are part of the key, so two streams of one file do not share an
        // entry.
        const std::string decoded = cachedFixture(
            "sound as mono floats at " + std::to_string(SoundPieces::kRateHz) + " Hz, stream " +
                std::to_string(audio_stream) + "\n" + key,
            "f32", [&](const std::string& into) {
                // The outer error is set from in here, so the reason survives the exception.
                // Throwing also keeps an empty file from being written as the sound.
                const std::vector<float> made = decodeMono(path, audio_stream, error);
                if (made.empty()) throw std::runtime_error(error);
                std::ofstream(into, std::ios::binary)
                    .write(reinterpret_cast<const char*>(made.data()), std::streamsize(made.size() * sizeof(float)));
            });
        std::ifstream in(decoded, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        samples.resize(bytes.size() / sizeof(float));
        if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    } catch (const std::exception&) {
        return {};  // error holds why
    }
    if (samples.empty()) error = path + " holds no sound";
    return samples;
}

// In-place radix-2 transform; inverse without the 1/n scale.
void fft(std::vector<Complex>& a, bool inverse) {
    // The length must be a power of two, for the bit-reversed reordering as well as for the
    // halving stages.
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        // The direction differs only in the sign of the angle. The factors are built by repeated
        // multiplication with step, since the length varies with the sounds compared.
        const double angle = 2 * M_PI / double(len) * (inverse ? 1 : -1);
        const Complex step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            Complex w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const Complex u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

// The offset into source where piece fits best, and its normalised correlation there.
LocatedPiece locate(const std::vector<float>& piece, const std::vector<float>& source) {
    // Both signals are transformed, multiplied and transformed back, which gives the products for
    // all offsets at once instead of one sum per offset. Each is then divided by the energies
    // involved, so that a loud passage does not win by loudness alone.
    LocatedPiece found;
    // At least both lengths together: the transform's correlation is circular, and a shorter one
    // would let the piece wrap round to the source's start. Lengths 5 and 3 give n = 8.
    size_t n = 1;
    while (n < source.size() + piece.size()) n <<= 1;
    std::vector<Complex> s(n), p(n);
    for (size_t i = 0; i < source.size(); ++i) s[i] = source[i];
    for (size_t i = 0; i < piece.size(); ++i) p[i] = piece[i];
    fft(s, false);
    fft(p, false);
    // The conjugate makes this a correlation; a plain product would convolve, matching the piece
    // reversed in time.
    for (size_t i = 0; i < n; ++i) s[i] *= std::conj(p[i]);
    fft(s, true);  // s[k] * n = sum_i source[i + k] piece[i]

    double piece_energy = 0;
    for (float v : piece) piece_energy += double(v) * v;
    // The energy of any stretch is then one subtraction: energy_before[end] - energy_before[k].
    std::vector<double> energy_before(source.size() + 1, 0);  // running sum of source squares
    for (size_t i = 0; i < source.size(); ++i) energy_before[i + 1] = energy_before[i] + double(source[i]) * source[i];

    // A piece may run past the source's end by a little (an encoder's padding): offsets up to
    // where it still overlaps by half.
    const size_t last = source.size() > piece.size() / 2 ? source.size() - piece.size() / 2 : 0;
    // Below the lowest possible correlation of -1, so the first offset with any energy replaces
    // it. If piece or source is all zeros, -2 is what gets reported.
    double best = -2;
    size_t best_at = 0;
    for (size_t k = 0; k <= last && k < source.size(); ++k) {
        // With a source of 100 samples and a piece of 40, the last offset is 80 and its window
        // holds only 20 samples. The piece's energy still counts whole, so sound hanging over the
        // end lowers the score.
        const size_t end = std::min(source.size(), k + piece.size());
        const double window = energy_before[end] - energy_before[k];
        // Silence has no direction to compare, and the division below would be by zero.
        if (window <= 0 || piece_energy <= 0) continue;
        // Division by n makes up for the unscaled inverse transform. An exact copy scores 1 at
        // whatever positive gain.
        const double r = s[k].real() / double(n) / std::sqrt(window * piece_energy);
        // The strict comparison keeps the earliest of equally good offsets.
        if (r > best) best = r, best_at = k;
    }
    found.correlation = best;
    found.start_ms = 1000.0 * double(best_at) / SoundPieces::kRateHz;
    // Counted from the piece's full length, so it can lie beyond the source's end.
    found.end_ms = found.start_ms + 1000.0 * double(piece.size()) / SoundPieces::kRateHz;
    return found;
}

}  // namespace

// Passes only with no error, at least one piece, every piece found well enough and every joint
// within tolerance, in either direction. A single piece has no joint to check.
bool SoundPieces::ok() const {
    if (!error.empty() || pieces.empty()) return false;
    for (const LocatedPiece& p : pieces)
        if (p.correlation < min_correlation) return false;
    for (size_t i = 0; i + 1 < pieces.size(); ++i)
        if (std::abs(jointMs(i)) > tolerance_ms) return false;
    return true;
}

// Lists each piece with its place and correlation, good or bad, but only those joints that are out
// of tolerance; a positive joint is a gap and a negative one an overlap.
std::string SoundPieces::describe() const {
    std::string text;
    const auto line = [&text](const std::string& l) { text += (text.empty() ? "" : "\n") + l; };
    if (!error.empty()) line(error);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const LocatedPiece& p = pieces[i];
        char corr[32];
        std::snprintf(corr, sizeof corr, "%.3f", p.correlation);
        line("piece " + std::to_string(i) + " " + p.path + ": " + ms(p.start_ms) + " to " + ms(p.end_ms) + " of " +
             source + ", correlation " + corr +
             (p.correlation < min_correlation ? " (not found: want >= " + std::to_string(min_correlation) + ")" : ""));
    }
    for (size_t i = 0; i + 1 < pieces.size(); ++i) {
        const double joint = jointMs(i);
        if (std::abs(joint) <= tolerance_ms) continue;
        line("between pieces " + std::to_string(i) + " and " + std::to_string(i + 1) + ": " +
             (joint > 0 ? "a gap of " + ms(joint) : "an overlap of " + ms(-joint)) + " (want within " +
             ms(tolerance_ms) + ")");
    }
    return text;
}

// The same audio stream number is used for the source and for the pieces. Joints are taken between
// neighbours in the list, so the files must be given in playing order.
SoundPieces locateSoundPieces(const std::vector<std::string>& pieces, const std::string& source, double tolerance_ms,
                              int audio_stream) {
    SoundPieces located;
    located.source = source;
    located.tolerance_ms = tolerance_ms;
    const std::vector<float> whole = decodeSourceMono(source, audio_stream, located.error);
    located.source_ms = 1000.0 * double(whole.size()) / SoundPieces::kRateHz;
    // The error is already set and no pieces are listed, so ok is false.
    if (whole.empty()) return located;
    for (const std::string& path : pieces) {
        std::string error;
        const std::vector<float> piece = decodeMono(path, audio_stream, error);
        if (piece.empty()) {
            located.error += (located.error.empty() ? "" : "\n") + error;
            // A piece that cannot be decoded keeps its place with correlation -1, so the numbering
            // still matches the caller's list and the remaining pieces are examined too.
            located.pieces.push_back({path, 0, 0, -1});
            continue;
        }
        LocatedPiece p = locate(piece, whole);
        p.path = path;
        located.pieces.push_back(p);
    }
    return located;
}

::testing::AssertionResult piecesFollowEachOther(const SoundPieces& located) {
    // The description is attached to a success as well, so the places found can be read when a
    // test expected a failure.
    return (located.ok() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << located.describe();
}

}  // namespace kestrel::test
