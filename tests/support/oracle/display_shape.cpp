/*
 * Works out a file's shown size from ffprobe's figures and its EXIF orientation, then judges an
 * output against a reference by that size alone or by size and frames together. displayedShape
 * feeds both ways: sameShownShape compares two ratios, while compareDisplayShape gathers shapes
 * and frame comparison in one ShapeCheck. A file that cannot be read leaves text in an error
 * field, and its sizes stay zero, so the judging code looks at the errors as well as the figures.
 */
#include "tests/support/oracle/display_shape.h"

#include "tests/support/ffprobe.h"
#include "tests/support/oracle/exif_orientation.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace kestrel::test {
namespace {

// The format must take exactly one double; snprintf cuts text beyond 31 characters instead of
// writing past the buffer.
std::string figure(double v, const char* format = "%.1f") {
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

std::string DisplayedShape::describe() const {
    if (!error.empty()) return error;
    std::string text = std::to_string(stored_width) + "x" + std::to_string(stored_height);
    // Parts that change nothing are left out, so a plain file reads "640x480 shown 640.0x480.0
    // (1.333)".
    if (sar_num != sar_den) text += " SAR " + std::to_string(sar_num) + ":" + std::to_string(sar_den);
    if (rotation_deg != 0) text += " rotated " + std::to_string(rotation_deg);
    if (exif_orientation > 1) text += " EXIF orientation " + std::to_string(exif_orientation);
    return text + " shown " + figure(width) + "x" + figure(height) + " (" + figure(ratio(), "%.3f") + ")";
}

DisplayedShape displayedShape(const std::string& path) {
    DisplayedShape s;
    const ProbedMedia probed = ffprobe(path);
    // Null after a failed probe as well as for a file without video; the error text tells the two
    // apart.
    const ProbedStream* v = probed.ok ? probed.firstOf("video") : nullptr;
    if (!v) {
        s.error = path + ": " + (probed.ok ? std::string("no picture") : probed.error);
        return s;
    }
    s.stored_width = v->width;
    s.stored_height = v->height;
    // sscanf may store one number before it gives up, and a zero denominator would divide the
    // width below, so both terms are reset together.
    if (std::sscanf(v->sar.c_str(), "%d:%d", &s.sar_num, &s.sar_den) != 2 || s.sar_num <= 0 || s.sar_den <= 0)
        s.sar_num = s.sar_den = 1;  // "0:1" or none: square
    // The remainder keeps the sign in C++, hence the added turn: -90 becomes 270, 450 becomes 90.
    s.rotation_deg = ((v->rotation % 360) + 360) % 360;
    s.exif_orientation = readExifOrientation(path);
    // The ratio belongs to the stored picture's axes, so it is applied before any swap: 720 wide
    // at 16:11 gives 1047.3.
    s.width = double(s.stored_width) * s.sar_num / s.sar_den;
    s.height = s.stored_height;
    const bool quarter = s.rotation_deg == 90 || s.rotation_deg == 270;
    const bool exif_quarter = s.exif_orientation >= 5 && s.exif_orientation <= 8;
    // EXIF orientations 5 to 8 include a quarter turn. One quarter turn swaps the sides; one from
    // each source cancels out as far as the size goes.
    if (quarter != exif_quarter) std::swap(s.width, s.height);
    return s;
}

::testing::AssertionResult sameShownShape(const DisplayedShape& output, const DisplayedShape& reference,
                                          double tolerance) {
    // Ratios of zero are turned away here, before the division by the reference's.
    if (!output.error.empty() || !reference.error.empty() || output.ratio() <= 0 || reference.ratio() <= 0)
        return ::testing::AssertionFailure() << "no picture to measure: " << output.describe() << "; "
                                             << reference.describe();
    // Relative to the reference: 1.340 against 1.333 is off by about 0.005, within the default
    // 0.01.
    const double off = std::fabs(output.ratio() / reference.ratio() - 1.0);
    if (off <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << output.describe() << ", a player shows the reference "
                                         << reference.describe() << ": shape off by " << figure(off * 100) << " %";
}

std::string shownPictures(const TempDir& dir, const std::string& name, const std::string& path, double start_s,
                          double duration_s) {
    std::vector<std::string> args;
    // Given before -i, both options limit what is read of the input; a negative value leaves its
    // option out.
    if (start_s >= 0) args.insert(args.end(), {"-ss", std::to_string(start_s)});
    if (duration_s >= 0) args.insert(args.end(), {"-t", std::to_string(duration_s)});
    // ffmpeg turns the pictures by the rotation tag before the filters run.
    args.insert(args.end(), {"-i", path, "-map", "0:v:0", "-vf", "scale=w=iw*sar:h=ih,setsar=sar=1"});
    return makeReference(dir, name, args);
}

double ShapeCheck::ratioError() const {
    const double want = reference_shape.ratio();
    // Without a usable reference ratio the error counts as 100 %, far beyond the default
    // tolerance.
    return want > 0 ? std::abs(output_shape.ratio() - want) / want : 1;
}

bool ShapeCheck::ok() const {
    return error.empty() && output_shape.error.empty() && reference_shape.error.empty() &&
           ratioError() <= wanted.ratio_tolerance && frames.ok();
}

std::string ShapeCheck::describe() const {
    std::string text = output + ": " + output_shape.describe() + "; reference " + reference + ": " +
                       reference_shape.describe();
    if (!error.empty()) text += "\n" + error;
    // The ratios are only worth reporting when both shapes were read; otherwise the texts above
    // already carry the error.
    if (output_shape.error.empty() && reference_shape.error.empty() && ratioError() > wanted.ratio_tolerance)
        text += "\nshown shape " + figure(output_shape.ratio(), "%.3f") + " against " +
                figure(reference_shape.ratio(), "%.3f") + ": off by " + figure(100 * ratioError()) +
                " % (want <= " + figure(100 * wanted.ratio_tolerance) + " %)";
    if (!frames.ok()) text += "\n" + frames.describe();
    return text;
}

ShapeCheck compareDisplayShape(const FrameSource& output, const FrameSource& reference, const ShapeOptions& options) {
    ShapeCheck c;
    c.output = output.describe();
    c.reference = reference.describe();
    c.wanted = options;
    c.output_shape = displayedShape(output.path);
    c.reference_shape = displayedShape(reference.path);
    if (!c.output_shape.error.empty() || !c.reference_shape.error.empty()) {
        c.error = "cannot read the shapes";
        return c;
    }
    // ffmpeg's decode turns both sides upright; the output is scaled to the reference's shown
    // size with square pixels, and so is a reference of other than square pixels.
    const int w = int(std::lround(c.reference_shape.width)), h = int(std::lround(c.reference_shape.height));
    const std::string to_shown = "scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=bicubic,setsar=1";
    FrameSource upright = output, upright_reference = reference;
    // Appended after the source's own filters, and on a copy, so the caller's FrameSource stays as
    // it was.
    upright.filter += (upright.filter.empty() ? "" : ",") + to_shown;
    if (c.reference_shape.sar_num != c.reference_shape.sar_den)
        upright_reference.filter += (upright_reference.filter.empty() ? "" : ",") + to_shown;
    // Scaling has already hidden a wrong shape from this comparison; only ratioError() can still
    // find it.
    c.frames = compareFrames(upright, upright_reference, options.frames);
    return c;
}

::testing::AssertionResult keepsDisplayShape(const FrameSource& output, const FrameSource& reference,
                                             const ShapeOptions& options) {
    const ShapeCheck c = compareDisplayShape(output, reference, options);
    return (c.ok() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << c.describe();
}

}  // namespace kestrel::test
