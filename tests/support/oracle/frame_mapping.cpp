/*
 * Matches output pictures to source pictures by comparing small grey thumbnails, then checks the
 * resulting sequence of source frame numbers. mapPieces decodes the source once, derives a weight
 * per pixel from how the source changes, and records the nearest source frame for the pictures of
 * each output; mapFrames is the case of one output. The assertions at the end flatten one or more
 * mappings into a single list of output frames and hand it to checkSequence, which compares it
 * with the expected numbers and words the failure. The mappings keep the thumbnails and weights,
 * because deciding whether two source frames are one picture needs them after the matching is
 * done.
 */
#include "tests/support/oracle/frame_mapping.h"

#include "tests/support/oracle/picture_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

namespace kestrel::test {
namespace {

// Two source frames whose changing pixels differ by less than this (in squared 8-bit levels)
// are one picture: a still stretch, or a frame the source itself repeats.
constexpr double kSamePicture = 1.0;
// Lists in messages stop after this many items.
constexpr size_t kListedAtMost = 12;
// How thumbnails are made: luma only, each pixel the mean of its area.
constexpr const char* kThumbnailFormat = "gray";
constexpr const char* kThumbnailScale = "area";

// The sum over the pixels in order. It only grows, so once it passes `above` (checked every few
// pixels) the rest is left out: the partial sum returned is then already more than `above`.
double weightedDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                          const std::vector<double>& weights,
                          double above = std::numeric_limits<double>::infinity()) {
    // A default thumbnail has 64 x 48 = 3072 pixels, so the bound is tested 12 times at most
    // rather than once a pixel.
    constexpr size_t kChecked = 256;
    double sum = 0;
    for (size_t from = 0; from < a.size(); from += kChecked) {
        const size_t to = std::min(a.size(), from + kChecked);
        for (size_t i = from; i < to; ++i) {
            const double d = double(a[i]) - double(b[i]);
            // With weights that sum to 1 the result is a weighted mean of squared level
            // differences, the unit kSamePicture is given in.
            sum += weights[i] * d * d;
        }
        if (sum > above) break;
    }
    return sum;
}

// The first source thumbnail of the least weighted difference from `out`, as a scan of them all in
// order finds it. `guess` (the source frame after the last output frame's) is summed first: it is
// usually the answer, and every other candidate stops summing once it is past the best so far.
int nearestSourceFrame(const std::vector<uint8_t>& out, const std::vector<std::vector<uint8_t>>& source,
                       const std::vector<double>& weights, size_t guess) {
    if (source.empty()) return -1;
    // After a match with the last source frame the guess points one past the end; it then starts
    // over at 0.
    if (guess >= source.size()) guess = 0;
    size_t best = guess;
    double least = weightedDifference(out, source[guess], weights);
    for (size_t j = 0; j < source.size(); ++j) {
        if (j == guess) continue;
        const double d = weightedDifference(out, source[j], weights, least);
        // On equal differences the lower number wins, which undoes the head start of the guess.
        // With sums 5, 3, 3 and guess 2, frame 2 leads with 3, then frame 1 ties and takes over,
        // as in a plain scan. A sum cut short is strictly above `least`, so it can neither win nor
        // tie.
        if (d < least || (d == least && j < best)) {
            least = d;
            best = j;
        }
    }
    return int(best);
}

// Weighs a pixel by its squared changes between consecutive source frames, scaled so that the
// weights sum to 1. Over three frames, a pixel going 10, 14, 10 collects 16 + 16 = 32 and one
// going 0, 4, 4 collects 16, so as the sole two pixels they weigh 2/3 and 1/3. A pixel that stays
// the same weighs 0.
std::vector<double> changeWeights(const std::vector<std::vector<uint8_t>>& source, size_t pixels) {
    std::vector<double> weights(pixels, 0.0);
    for (size_t j = 1; j < source.size(); ++j)
        for (size_t i = 0; i < pixels; ++i) {
            const double d = double(source[j][i]) - double(source[j - 1][i]);
            weights[i] += d * d;
        }
    double total = 0;
    for (const double w : weights) total += w;
    // A still source, or one of a single frame, has no change to share out; equal weights avoid
    // the division by zero and make the measure a plain mean.
    for (double& w : weights) w = total > 0 ? w / total : 1.0 / double(pixels);
    return weights;
}

// Both sides go through here with the same options, so pixel i means the same place in all
// thumbnails. A decoding problem is appended to `error`, and the pictures read before it are still
// returned.
std::vector<std::vector<uint8_t>> thumbnails(const FrameSource& source, const MappingOptions& options,
                                             std::string& error) {
    DecodedFrames frames(source, kThumbnailFormat, options.thumbnail_width, options.thumbnail_height, kThumbnailScale);
    std::vector<std::vector<uint8_t>> all;
    Picture picture;
    while (frames.next(picture)) all.push_back(picture.bytes);
    if (!frames.problem().empty()) error += (error.empty() ? "" : "\n") + frames.problem();
    return all;
}

std::string dbText(double psnr_db) {
    if (std::isinf(psnr_db)) return "identical";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", psnr_db);
    return text;
}

// "0-12, 12-73, none" or "none x75"
std::string runsText(const std::vector<int>& frames) {
    std::string text;
    size_t i = 0;
    while (i < frames.size()) {
        // A run grows while the numbers rise by one, or while frames stay unmatched. {12, 13, -1,
        // -1, 5} gives "12-13, none x2, 5", and a repeated frame starts a new run, so {12, 12}
        // gives "12, 12" and the repeat stays visible.
        size_t j = i;
        if (frames[i] < 0)
            while (j + 1 < frames.size() && frames[j + 1] < 0) ++j;
        else
            while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        if (frames[i] < 0) text += "none" + (j > i ? " x" + std::to_string(j - i + 1) : std::string());
        else text += std::to_string(frames[i]) + (j > i ? "-" + std::to_string(frames[j]) : std::string());
        i = j + 1;
    }
    return text;
}

std::string listText(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size() && i < kListedAtMost; ++i) text += (i ? ", " : "") + items[i];
    if (items.size() > kListedAtMost) text += " ... (" + std::to_string(items.size()) + " in all)";
    return text;
}

std::string timesText(size_t n) { return n == 2 ? "twice" : std::to_string(n) + " times"; }

// One output frame of a sequence that may run over several pieces.
struct SequenceFrame {
    // Not owned: it points into the caller's mappings, which must outlive the check.
    const FrameMapping* mapping;
    int frame;
    std::string name;  // "output frame 7" or "piece 1 frame 7"
};

::testing::AssertionResult checkSequence(const std::vector<SequenceFrame>& outputs, const std::vector<int>& expected,
                                         const std::vector<const FrameMapping*>& mappings) {
    std::string errors;
    for (const auto* m : mappings)
        if (!m->error.empty()) errors += (errors.empty() ? "" : "\n") + m->error;
    // The verdict is settled here, place by place; everything after the early return serves the
    // message. Equal sizes are tested first because the loop indexes `expected` with the output's
    // positions.
    bool ok = errors.empty() && outputs.size() == expected.size();
    for (size_t i = 0; ok && i < outputs.size(); ++i) ok = outputs[i].mapping->shows(outputs[i].frame, expected[i]);
    if (ok) return ::testing::AssertionSuccess();

    // Name what went wrong: each output frame counts as the frame it should be where it shows
    // that picture, else as its nearest match.
    std::vector<std::string> lines;
    if (!errors.empty()) lines.push_back(errors);
    if (outputs.size() != expected.size())
        lines.push_back(std::to_string(outputs.size()) + " output frames, want " + std::to_string(expected.size()));
    // Counts how often each source frame is expected, since a sequence may list one twice on
    // purpose.
    std::map<int, size_t> wanted;
    for (const int j : expected) ++wanted[j];
    std::map<int, std::vector<std::string>> shown_by;
    std::vector<std::string> unmatched, foreign;
    std::vector<int> assigned(outputs.size(), -1);
    for (size_t i = 0; i < outputs.size(); ++i) {
        const SequenceFrame& o = outputs[i];
        const MappedFrame& m = o.mapping->frames[size_t(o.frame)];
        // The expected frame is tried before the nearest one because of still stretches. If frames
        // 40 and 41 are one picture, both outputs have 40 as nearest, and counting by that alone
        // would report 40 twice and 41 missing.
        if (i < expected.size() && o.mapping->shows(o.frame, expected[i])) assigned[i] = expected[i];
        else assigned[i] = m.source_frame;
        if (assigned[i] < 0) {
            unmatched.push_back(o.name + " matches no source frame (nearest is source frame " +
                                std::to_string(m.nearest) + " at " + dbText(m.psnr_db) + ")");
            // An unmatched output counts for no source frame, so the frame it should have shown
            // can also turn up as missing.
            continue;
        }
        shown_by[assigned[i]].push_back(o.name);
        if (!wanted.count(assigned[i]))
            foreign.push_back(o.name + " shows source frame " + std::to_string(assigned[i]) + ", which is not wanted");
    }
    std::vector<std::string> missing, repeated;
    for (const auto& [frame, want] : wanted) {
        const auto found = shown_by.find(frame);
        const size_t got = found == shown_by.end() ? 0 : found->second.size();
        if (got == 0) missing.push_back(std::to_string(frame));
        else if (got != want)
            repeated.push_back("source frame " + std::to_string(frame) + " appears " + timesText(got) +
                               (want == 1 ? "" : " (want " + timesText(want) + ")") + ": " + listText(found->second));
    }
    if (!missing.empty())
        lines.push_back((missing.size() == 1 ? "source frame " : "source frames ") + listText(missing) + " missing");
    for (size_t i = 0; i < repeated.size() && i < kListedAtMost; ++i) lines.push_back(repeated[i]);
    if (repeated.size() > kListedAtMost) lines.push_back(std::to_string(repeated.size()) + " source frames repeated");
    constexpr size_t kUnmatchedNamed = 3;
    for (size_t i = 0; i < unmatched.size() && i < kUnmatchedNamed; ++i) lines.push_back(unmatched[i]);
    if (unmatched.size() > kUnmatchedNamed)
        lines.push_back("... " + std::to_string(unmatched.size()) + " output frames match no source frame");
    if (!foreign.empty()) lines.push_back(listText(foreign));
    // Reached with the right frames in the right numbers, so what can be left is their order. For
    // expected 0, 1, 2 and shown 0, 2, 1 the line names output frame 1. The first misplaced frame
    // is enough, as one displacement usually shifts those after it.
    if (missing.empty() && repeated.empty() && unmatched.empty() && foreign.empty())
        for (size_t i = 0; i < outputs.size() && i < expected.size(); ++i)
            if (assigned[i] != expected[i]) {
                lines.push_back(outputs[i].name + " shows source frame " + std::to_string(assigned[i]) +
                                ", want source frame " + std::to_string(expected[i]) + " (out of order)");
                break;
            }
    for (const auto* m : mappings) lines.push_back(m->describe());
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "\n") + line;
    return ::testing::AssertionFailure() << text;
}

// The range is half open; an `end` at or below `first` gives an empty list.
std::vector<int> rangeOf(int first, int end) {
    std::vector<int> frames;
    for (int j = first; j < end; ++j) frames.push_back(j);
    return frames;
}

}  // namespace

// Format, size and scaler must stay the same as thumbnails() uses with default options, so a
// change to one belongs in both.
std::vector<std::string> thumbnailOutputArgs(const std::string& path) {
    const MappingOptions options;
    return decodedFramesOutputArgs(FrameSource(path), kThumbnailFormat, options.thumbnail_width,
                                   options.thumbnail_height, kThumbnailScale);
}

bool FrameMapping::shows(int output_frame, int source_frame) const {
    if (output_frame < 0 || output_frame >= outputFrames() || source_frame < 0 || source_frame >= source_frames)
        return false;
    const MappedFrame& m = frames[size_t(output_frame)];
    // An output too far from its nearest frame shows nothing, even when asked about that nearest
    // frame.
    if (m.source_frame < 0) return false;
    if (m.source_frame == source_frame) return true;
    // Compares two source frames, not the output itself: the output stands for the frame it was
    // matched to. A difference of 2 levels on pixels holding a tenth of the weight gives 0.1 x 4 =
    // 0.4, one picture; on half of the weight it gives 2, another picture.
    return weightedDifference(source_thumbnails[size_t(source_frame)], source_thumbnails[size_t(m.source_frame)],
                              weights) < kSamePicture;
}

// Equal numbers count as the same before the range is checked. The relation does not carry over:
// in a slow fade a may match b and b match c while a and c differ.
bool FrameMapping::samePicture(int a, int b) const {
    if (a == b) return true;
    if (a < 0 || b < 0 || a >= int(source_thumbnails.size()) || b >= int(source_thumbnails.size())) return false;
    return weightedDifference(source_thumbnails[size_t(a)], source_thumbnails[size_t(b)], weights) < kSamePicture;
}

std::string FrameMapping::describe() const {
    std::vector<int> shown;
    for (const auto& f : frames) shown.push_back(f.source_frame);
    return output + " (" + std::to_string(frames.size()) + " frames) against " + source + " (" +
           std::to_string(source_frames) + " frames): source frames " + (shown.empty() ? "none" : runsText(shown));
}

std::vector<FrameMapping> mapPieces(const std::vector<FrameSource>& pieces, const FrameSource& source,
                                    const MappingOptions& options) {
    std::string source_error;
    const auto source_thumbnails = thumbnails(source, options, source_error);
    const size_t pixels = size_t(options.thumbnail_width) * size_t(options.thumbnail_height);
    const auto weights = changeWeights(source_thumbnails, pixels);

    std::vector<FrameMapping> mappings;
    for (const auto& output : pieces) {
        FrameMapping mapping;
        mapping.output = output.describe();
        mapping.source = source.describe();
        mapping.options = options;
        mapping.error = source_error;
        // Each mapping gets its own copy of the source thumbnails and weights, so it can answer
        // shows() and samePicture() by itself; many pieces of a long source cost memory
        // accordingly.
        mapping.source_thumbnails = source_thumbnails;
        mapping.source_frames = int(source_thumbnails.size());
        mapping.weights = weights;
        // Appends to the error already copied from the source, so the mapping reports both sides.
        mapping.output_thumbnails = thumbnails(output, options, mapping.error);
        // The guess starts over for each piece. A wrong guess costs time but does not change the
        // match.
        size_t guess = 0;
        for (const auto& out : mapping.output_thumbnails) {
            MappedFrame m;
            m.nearest = nearestSourceFrame(out, source_thumbnails, weights, guess);
            if (m.nearest >= 0) {
                guess = size_t(m.nearest) + 1;
                const auto& nearest_thumbnail = source_thumbnails[size_t(m.nearest)];
                // The nearest frame was chosen by weighted pixels, but this PSNR takes all pixels
                // alike, so a picture that differs in the parts the source never changes can still
                // be turned down.
                m.psnr_db = psnrFromMse(meanSquaredDifference(out.data(), nearest_thumbnail.data(), pixels));
                // Below the limit source_frame stays -1, while `nearest` and the PSNR are kept for
                // the message.
                if (m.psnr_db >= options.min_match_psnr_db) m.source_frame = m.nearest;
            }
            mapping.frames.push_back(m);
        }
        mappings.push_back(std::move(mapping));
    }
    return mappings;
}

FrameMapping mapFrames(const FrameSource& output, const FrameSource& source, const MappingOptions& options) {
    // One source in gives exactly one mapping out, so front() is there even when decoding failed.
    return std::move(mapPieces({output}, source, options).front());
}

::testing::AssertionResult showsSourceFrames(const FrameMapping& mapping, int first, int end) {
    return showsSourceSequence(mapping, rangeOf(first, end));
}

::testing::AssertionResult showsSourceSequence(const FrameMapping& mapping, const std::vector<int>& expected) {
    std::vector<SequenceFrame> outputs;
    for (int k = 0; k < mapping.outputFrames(); ++k)
        outputs.push_back({&mapping, k, "output frame " + std::to_string(k)});
    return checkSequence(outputs, expected, {&mapping});
}

::testing::AssertionResult piecesShowSourceFramesOnce(const std::vector<FrameMapping>& pieces, int first, int end) {
    std::vector<SequenceFrame> outputs;
    std::vector<const FrameMapping*> mappings;
    for (size_t p = 0; p < pieces.size(); ++p) {
        mappings.push_back(&pieces[p]);
        for (int k = 0; k < pieces[p].outputFrames(); ++k)
            outputs.push_back({&pieces[p], k, "piece " + std::to_string(p) + " frame " + std::to_string(k)});
    }
    // The pieces are checked as one joined sequence in the order of the vector, so faults at a cut
    // show up. If piece 0 shows 0-40 and piece 1 shows 40-79, frame 40 is reported as appearing
    // twice.
    return checkSequence(outputs, rangeOf(first, end), mappings);
}

}  // namespace kestrel::test
