/*
 * Compares what an output file shows with the clips it was asked to hold, and picks a frame size
 * in an export profile's settings. There are two ways of comparing. For evenly timed pictures,
 * clip times become frame numbers that are looked up in a FrameMapping; for pictures held for
 * different lengths, they become display runs laid end to end and compared within a time
 * tolerance. Failures come back as assertion results whose text names the clips or pictures
 * wanted.
 */
#include "tests/journeys/journey_helpers.h"

#include <QComboBox>
#include <QPushButton>

#include "export/settings/setting_menus.h"
#include "export/ui/output_format_bar.h"
#include "export/ui/setting_window_controller.h"
#include "tests/support/user_input.h"
#include "widgets/zor_button.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace kestrel::test::journey {

namespace {

// The frames a range edge may fall on: the one it lies inside and the next, or just the one
// it meets exactly.
std::vector<int> edgeFrames(double seconds, double fps) {
    // At 25 fps, 0.6 s gives 15 and so only frame 15, while 0.61 s gives 15.25 and so 15 or 16.
    // The 1e-6 keeps a product that rounding left just off a whole number from counting as inside
    // a frame.
    const double at = seconds * fps;
    const int below = int(std::floor(at + 1e-6)), above = int(std::ceil(at - 1e-6));
    if (below == above) return {below};
    return {below, above};
}

// Whether output frames from `at` on show the clips from `clip` on, trying each allowed edge.
bool matchFrom(const std::vector<FrameMapping>& mappings, const std::vector<ClipTimes>& clips, size_t clip, int at,
               double fps) {
    // With every clip placed, the output must be used up too, or extra frames at its end would
    // pass. Reading front() needs at least one mapping, which the caller checks.
    if (clip == clips.size()) return at == mappings.front().outputFrames();
    // at() throws on a source index outside the mappings, including a negative one, which the cast
    // makes huge.
    const FrameMapping& mapping = mappings.at(size_t(clips[clip].source));
    for (const int first : edgeFrames(clips[clip].start_s, fps)) {
        for (const int end : edgeFrames(clips[clip].end_s, fps)) {
            const int count = end - first;
            // Skips a pair of edges that leaves no frames, and a run that would reach past the
            // output's last frame.
            if (count <= 0 || at + count > mapping.outputFrames()) continue;
            bool same = true;
            for (int k = 0; k < count && same; ++k) same = mapping.shows(at + k, first + k);
            // A run that fits may still leave the next clip a frame off, so a failure further on
            // comes back here and the next pair of edges is tried, at most four a clip.
            if (same && matchFrom(mappings, clips, clip + 1, at + count, fps)) return true;
        }
    }
    return false;
}

}  // namespace

::testing::AssertionResult showsClipsInOrder(const std::vector<FrameMapping>& mappings,
                                             const std::vector<ClipTimes>& clips, double fps) {
    for (const FrameMapping& mapping : mappings)
        if (!mapping.error.empty()) return ::testing::AssertionFailure() << mapping.error;
    // Must come before matchFrom, which reads the first mapping.
    if (mappings.empty()) return ::testing::AssertionFailure() << "no source";
    if (matchFrom(mappings, clips, 0, 0, fps)) return ::testing::AssertionSuccess();
    std::ostringstream wanted;
    for (const ClipTimes& c : clips) wanted << " " << c.start_s << "-" << c.end_s << " s of source " << c.source;
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "wanted the clips" << wanted.str() << " at " << fps << " fps; got";
    for (const FrameMapping& mapping : mappings) failure << "\n" << mapping.describe();
    return failure;
}

::testing::AssertionResult showsClipsInOrder(const FrameMapping& mapping, const std::vector<ClipTimes>& clips,
                                             double fps) {
    return showsClipsInOrder(std::vector<FrameMapping>{mapping}, clips, fps);
}

::testing::AssertionResult showsRowClipsInOrder(const FrameMapping& mapping, const std::vector<ClipTimes>& clips,
                                                const MatrixRow& row) {
    const std::string file = matrixFile(row.name);
    const std::vector<double> times = frameTimesOf(file);
    if (times.empty()) return ::testing::AssertionFailure() << file << ": no picture times";
    const double interval_s = nominalIntervalOf(file);
    std::vector<int> wanted;
    for (const ClipTimes& clip : clips) {
        auto [first, end] = picturesInRange(times, interval_s, clip.start_s, clip.end_s);
        // A clip that reaches the row's length takes every remaining picture, whatever end its
        // times gave.
        if (clip.end_s >= row.duration_s - 1e-6) end = int(times.size());
        for (int f = first; f < end; ++f) wanted.push_back(f);
    }
    ::testing::AssertionResult shown = showsSourceSequence(mapping, wanted);
    if (shown) return shown;
    std::ostringstream asked;
    for (const ClipTimes& c : clips) asked << " " << c.start_s << "-" << c.end_s << " s";
    return ::testing::AssertionFailure() << "wanted the clips" << asked.str() << " of " << row.name << ": "
                                         << shown.message();
}

// The lower rate gives the wider tolerance: 0.04 s at 25 fps, but 1/30 s for a 60 fps row.
double runTolerance(const MatrixRow& row) { return 1.0 / std::min(row.fps, 30.0); }

// The earliest error is kept. Only the runs of `next` move, by length_s rather than by where the
// last run of `first` ended.
DisplayRuns followedBy(const DisplayRuns& first, double length_s, const DisplayRuns& next) {
    DisplayRuns joined = first;
    if (joined.error.empty()) joined.error = next.error;
    for (const ShownRun& r : next.runs) joined.runs.push_back({r.picture, r.from_s + length_s, r.to_s + length_s});
    return joined;
}

DisplayRuns clipRuns(const MatrixRow& row, const std::vector<ClipTimes>& clips) {
    const std::vector<double> times = frameTimesOf(matrixFile(row.name));
    DisplayRuns runs;
    double length_s = 0;
    for (const ClipTimes& clip : clips) {
        // For clips of 1-2 s and 3-5 s, the first is added at 0 and the second at 1 s, the sum of
        // the lengths before it.
        runs = followedBy(runs, length_s, sourceRuns(times, row.duration_s, clip.start_s, clip.end_s));
        length_s += clip.end_s - clip.start_s;
    }
    return runs;
}

::testing::AssertionResult showsClipRuns(const std::string& output, const FrameMapping& mapping, const MatrixRow& row,
                                         const std::vector<ClipTimes>& clips) {
    return showsRuns(shownRuns(output, mapping), clipRuns(row, clips), mapping, runTolerance(row));
}

// Not capped at 30 as runTolerance is: a 60 fps row gets 1/60 s here.
double everyPictureTolerance(const MatrixRow& row) { return 1.0 / row.fps; }

::testing::AssertionResult showsEveryClipPicture(const std::string& output, const FrameMapping& mapping,
                                                 const MatrixRow& row, const std::vector<ClipTimes>& clips) {
    return showsEveryPicture(shownRuns(output, mapping), clipRuns(row, clips), mapping, everyPictureTolerance(row));
}

::testing::AssertionResult showsEveryPicture(const DisplayRuns& shown, const DisplayRuns& wanted,
                                             const FrameMapping& mapping, double frame_s) {
    if (::testing::AssertionResult runs = showsRuns(shown, wanted, mapping, frame_s); !runs) return runs;
    // showsRuns may leave out a picture of one frame or less: each that stays at least half a
    // frame (a burst's picture; not a sliver at a range's edge) must be there.
    for (const ShownRun& due : wanted.runs) {
        // At 25 fps a frame lasts 0.04 s, so runs shorter than 0.02 s are not asked for.
        if (due.to_s - due.from_s < frame_s / 2) continue;
        // Looks for the picture anywhere in the output, since showsRuns has already judged the
        // times. Runs with a negative picture number are passed over before samePicture is asked.
        const bool there = std::any_of(shown.runs.begin(), shown.runs.end(), [&](const ShownRun& r) {
            return r.picture >= 0 && mapping.samePicture(r.picture, due.picture);
        });
        if (!there)
            return ::testing::AssertionFailure() << "never shows picture " << due.picture << ", due " << due.from_s << "-"
                                                 << due.to_s << " s\nshown: " << shown.describe();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult chooseFrameSize(exportkit::OutputFormatBar* bar, const QString& profile, const QString& size) {
    const qsizetype index = bar->functionItemChilds().indexOf(profile);
    if (index < 0) return ::testing::AssertionFailure() << "no profile " << profile.toStdString() << " in the format bar";
    auto* settingsButton = bar->functionItemButtons()[size_t(index)]->findChild<QPushButton*>("settingsButton");
    if (!settingsButton) return ::testing::AssertionFailure() << "the " << profile.toStdString() << " profile has no settings button";
    QString shown;
    // Set before the click, because the dialog is worked from inside this runner. `shown` stays
    // empty unless the choice succeeds, which then fails the check at the end.
    bar->setSettingsRunner([&](exportkit::SettingWindowController* dialog) {
        dialog->show();
        activate(dialog);
        QComboBox* sizes = dialog->popUp(exportkit::settings::Setting::FrameSize);
        if (chooseInList(sizes, sizes->findText(size, Qt::MatchStartsWith))) shown = sizes->currentText();
        dialog->hide();
    });
    click(settingsButton);
    // The runner above holds references to this function's locals, so it must be replaced before
    // returning. Later openings run the dialog modally.
    bar->setSettingsRunner([](exportkit::SettingWindowController* dialog) { dialog->exec(); });
    if (shown.startsWith(size)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << size.toStdString() << " picked in the settings, \"" << shown.toStdString()
                                         << "\" shown";
}

}  // namespace kestrel::test::journey
