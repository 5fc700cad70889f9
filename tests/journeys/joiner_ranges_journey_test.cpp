// The joiner as a new user uses it without a transition: three clips added through Add File,
// the first one's range marked by dragging the bar's handles, the second one's start and end
// typed, the third moved up to come second, the MP4 profile clicked, Start pressed. The joined
// file must show each clip's frames, in the list's order, and its sound must run throughout.
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "tests/journeys/joiner_journey_helpers.h"
#include "tests/journeys/journey_helpers.h"
#include "tests/support/media_oracle.h"
#include "tests/support/temp_dir.h"
#include "tests/support/user_input.h"
#include "tools/joiner/joinner_window_controller.h"
#include "widgets/rd_cut_progress_view.h"
#include "widgets/rd_text_field.h"
#include "widgets/zor_button.h"

namespace kt = kestrel::test;
using kestrel::test::journey::JoinerInUse;

namespace joiner_ranges_journey_test {

constexpr int kFps = 25;

void dragHandle(kestrel::widgets::RDCutProgressView* bar, kt::TrimPart part, double share) {
    const QPoint from = kt::trimGrip(bar, part);
    const QRect track = kt::drawnTrack(bar);
    kt::drag(bar, from, QPoint(track.left() + int(std::lround(share * track.width())), from.y()), 10);
}

TEST(JoinerRangesJourney, RangesDraggedAndTypedAndAClipMovedJoinFrameForFrame) {
    kt::TempDir dir;
    // Three clips with pictures of their own, so each output frame can be told to come from one.
    const QStringList clips = kt::journey::makeThreeJoinerClips(dir, "negate");
    JoinerInUse joiner(dir);
    auto& window = joiner.window();
    ASSERT_TRUE(joiner.addFiles(clips, 3));

    // The first clip: its end dragged to about 2.4 s, then its start to about 0.6 s.
    ASSERT_TRUE(joiner.selectRow(0));
    dragHandle(window.cutProgressView(), kt::TrimPart::End, 0.8);
    dragHandle(window.cutProgressView(), kt::TrimPart::Start, 0.2);
    const auto first = window.fileList()[0];
    EXPECT_NEAR(first->cutTimeRange_start / 1e6, 0.6, 0.15);
    EXPECT_NEAR(first->cutTimeRange_stop / 1e6, 2.4, 0.15);
    // The second clip: 1 s to 2 s typed into the seconds fields.
    ASSERT_TRUE(joiner.selectRow(1));
    kt::typeInto(window.stopFields()[2], QStringLiteral("02"), kt::Commit::Tab);
    kt::typeInto(window.startFields()[2], QStringLiteral("01"), kt::Commit::Tab);
    EXPECT_EQ(window.fileList()[1]->cutTimeRange_start, 1000000);
    EXPECT_EQ(window.fileList()[1]->cutTimeRange_stop, 2000000);
    // The third clip moved up to come second.
    ASSERT_TRUE(joiner.selectRow(2));
    kt::click(window.upBtn());
    ASSERT_TRUE(kt::waitUntil([&] { return window.fileList()[1]->path == clips[2]; }, 5000));

    // 640x360 picked in the profile's settings: which frame comes from which clip is judged
    // on thumbnails, and the profile's own 1280x720 would only take four times the coding.
    ASSERT_TRUE(joiner.chooseProfile(QStringLiteral("MP4")));
    ASSERT_TRUE(joiner.chooseFrameSize(QStringLiteral("MP4"), QStringLiteral("640x360")));
    std::string out;
    ASSERT_TRUE(joiner.join(&out));

    std::vector<kt::journey::ClipTimes> wanted;
    double length = 0;
    for (const auto& record : window.fileList()) {
        const double start = record->cutTimeRange_start / 1e6, stop = record->cutTimeRange_stop / 1e6;
        wanted.push_back({start, stop, int(clips.indexOf(record->path))});
        length += stop - start;
    }
    // Checked for a clean decode first: that decode keeps the output's thumbnails, and the three
    // mappings take them instead of decoding the output again each.
    EXPECT_TRUE(kt::decodesCleanly(out));
    std::vector<kt::FrameMapping> mappings;
    for (const QString& clip : clips) mappings.push_back(kt::mapFrames(out, clip.toStdString()));
    EXPECT_TRUE(kt::journey::showsClipsInOrder(mappings, wanted, kFps));
    EXPECT_TRUE(kt::soundThroughout(kt::soundLevels(out), 0.05, length - 0.05));
}

}  // namespace joiner_ranges_journey_test
