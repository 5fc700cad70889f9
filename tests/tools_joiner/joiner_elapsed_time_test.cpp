// The joiner's elapsed time under the preview goes with the picture: after a handle is dragged
// (in several moves) and after a time is typed, it says where the preview is.
#include <gtest/gtest.h>

#include <QLabel>

#include "services/help_class.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/user_input.h"
#include "tests/tools_joiner/joiner_window_helpers.h"
#include "widgets/rd_text_field.h"

namespace kestrel::test {
namespace {

QString timeText(int64_t us) { return services::HelpClass::returnTimeToStr(double(us) / 1e6); }

TEST(JoinerElapsedTime, FollowsDraggedHandlesAndTypedTimes) {
    JoinerWindowHarness h;
    FixtureSpec spec;
    spec.duration_s = 4;
    spec.width = 160;
    spec.height = 120;
    spec.audio_streams = 0;
    const std::string path = h.dir().file("walk.mp4");
    makeMedia(path, spec);
    h.addThroughPanel({QString::fromStdString(path)});
    h.selectRow(0);
    auto& w = h.window();
    const auto clip = w.fileList()[0];

    dragTrimPart(w.cutProgressView(), TrimPart::End, 0.5);
    ASSERT_LT(clip->cutTimeRange_stop, 3'000'000);
    EXPECT_EQ(w.elapsedLabel()->text(), timeText(clip->cutTimeRange_stop));
    dragTrimPart(w.cutProgressView(), TrimPart::Start, 0.25);
    ASSERT_GT(clip->cutTimeRange_start, 500'000);
    EXPECT_EQ(w.elapsedLabel()->text(), timeText(clip->cutTimeRange_start));

    h.typeInto(w.startFields()[3], QStringLiteral("40"));
    ASSERT_EQ(clip->cutTimeRange_start % 1'000'000, 400'000);
    EXPECT_EQ(w.elapsedLabel()->text(), timeText(clip->cutTimeRange_start));
    EXPECT_TRUE(h.alerts.isEmpty());
}

}  // namespace
}  // namespace kestrel::test
