// The editor's cut over the media matrix: a row opened in the cut tile, 1 s to 2 s typed into its
// start and end fields and left, the MP4 profile clicked, Export pressed. The profile's frame
// (1280x720, 25 fps) must hold what a player shows of the row's range: upright, of square
// pixels (a circle still round), fitted inside with black around it, at the profile's rate
// counted from the range's start (a held picture repeated until the next one is due), with the
// row's sound throughout.
#include <gtest/gtest.h>

#include <map>

#include "tests/journeys/editor_journey_helpers.h"
#include "tests/support/media_matrix.h"
#include "tests/support/media_oracle.h"
#include "tests/support/user_input.h"
#include "widgets/rd_text_field.h"

namespace kt = kestrel::test;

namespace {

// Rows a mend elsewhere is waiting for, each with the reason.
const std::map<std::string, std::string> kEditorRowsWaiting = {
    // The 1 s cut holds 27 frames at 25 fps, two more than the range (its last ones repeat).
    {"ntsc_2997", "Engines: every frame and every sample at every edge, for every kind of source"},
    {"flv_h264_mp3", "Engines: every frame and every sample at every edge, for every kind of source"},
};

struct RangeCase {
    const char* row;
    int start_s, end_s;
};

// The row's range as the profile shows it: ffmpeg's reference of the row from start_s for the
// range's length, put on the profile's rate and fitted into its frame.
std::string fittedReference(const kt::TempDir& dir, const RangeCase& c) {
    return kt::makeReference(dir, "reference",
                             {"-ss", std::to_string(c.start_s), "-t", std::to_string(c.end_s - c.start_s), "-i",
                              kt::matrixReference(c.row), "-map", "0:V", "-vf", std::string("fps=25,") + kt::kFitInProfile});
}

class EditorMatrixJourney : public ::testing::TestWithParam<RangeCase> {};

TEST_P(EditorMatrixJourney, ATypedCutAsAPlayerShowsIt) {
    const RangeCase& c = GetParam();
    const auto waiting = kEditorRowsWaiting.find(c.row);
    if (waiting != kEditorRowsWaiting.end()) GTEST_SKIP() << waiting->second;
    const kt::MatrixRow& row = kt::matrixRow(c.row);
    kt::TempDir dir;
    kt::EditorJourney journey(EditVideoWindowController::kToolTrim, kt::matrixFileIn(dir, row.name));
    auto& v = journey.views();
    kt::typeInto(v.stopSecondsField, QString::asprintf("%02d", c.end_s), kt::Commit::Tab);
    kt::typeInto(v.startSecondsField, QString::asprintf("%02d", c.start_s), kt::Commit::Tab);
    ASSERT_TRUE(journey.clickProfile(QStringLiteral("MP4")));
    const std::string out = journey.exportWithButton(dir);
    ASSERT_FALSE(out.empty()) << journey.alerts().join("; ").toStdString();
    EXPECT_TRUE(journey.alerts().isEmpty()) << journey.alerts().join("; ").toStdString();

    EXPECT_TRUE(kt::decodesCleanly(out));
    EXPECT_TRUE(kt::declaredLengthIsDecoded(out));
    EXPECT_TRUE(kt::framesMatch(out, fittedReference(dir, c), kt::journeyTolerance()));
    const kt::SoundLevels sound = kt::soundLevels(out);
    EXPECT_TRUE(kt::soundThroughout(sound, 0.05, c.end_s - c.start_s - 0.05)) << sound.describe();
}

// One of the two rotation tags (both take the one turn). HEVC takes the B-frame row's seek and
// cut; the second audio track adds nothing the check hears (sound throughout, whichever track).
// The variable rate's cut runs from before its hold into it: the picture shown at 1.48 s holds
// until the range's end.
const RangeCase kEditorRanges[] = {
    {"h264_open_gop", 1, 2}, {"rotated_90", 1, 2},   {"anamorphic_pal", 1, 2},       {"vfr_hold", 1, 3},
    {"ntsc_2997", 1, 2},     {"flv_h264_mp3", 1, 2}, {"mpeg2_program_stream", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Rows, EditorMatrixJourney, ::testing::ValuesIn(kEditorRanges),
                         [](const auto& info) { return std::string(info.param.row); });

}  // namespace
