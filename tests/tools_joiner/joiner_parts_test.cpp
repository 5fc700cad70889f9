// Parts of the joiner checked alone: time fields and the range checks, apply-to-all, the
// format bar's values on every clip (a custom size keeps each clip's own other side), the join
// progress panel, and every text of the window fitting in all nine languages.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include "platform/user_defaults.h"
#include "services/language.h"
#include "tests/support/media_fixtures.h"
#include "tests/tools_joiner/joiner_window_helpers.h"
#include "tools/shared/clip_list_cell.h"
#include "tools/shared/inset_button.h"
#include "tools/joiner/join_progress_panel.h"
#include "tools/joiner/joiner_profile_targets.h"
#include "tools/joiner/joiner_text_fit.h"
#include "tools/joiner/joiner_time_fields.h"
#include "widgets/ns_progress_view.h"
#include "widgets/zor_button.h"

using namespace kestrel::tools::joiner;
using kestrel::model::SimpleDataPtr;

namespace {

// Source and target start out alike, so a test can change the target and see what moved. The cut
// range is not set here and stays as makeSimpleData gives it.
SimpleDataPtr clipOf(double durationS, int width = 640, int height = 360) {
    SimpleDataPtr c = kestrel::model::makeSimpleData();
    c->sourceData.duration = c->targetData.duration = float(durationS);
    c->sourceData.width = c->targetData.width = width;
    c->sourceData.height = c->targetData.height = height;
    c->sourceData.extension = c->targetData.extension = "mov";
    c->sourceData.a_codec = c->targetData.a_codec = "aac";
    return c;
}

TEST(JoinerTimeFields, SplitAndReadBack) {
    // Hundredths are cut, not rounded: 12.345 gives 34, so reading the fields back yields 12.34
    // and the last 5 ms are lost. 3725.5 splits as 3600 + 2 * 60 + 5.5.
    const TimeFields f = splitTime(12.345);
    EXPECT_EQ(f.hours, 0);
    EXPECT_EQ(f.seconds, 12);
    EXPECT_EQ(f.hundredths, 34);
    EXPECT_DOUBLE_EQ(readTime(f), 12.34);
    const TimeFields g = splitTime(3725.5);
    EXPECT_EQ(g.hours, 1);
    EXPECT_EQ(g.minutes, 2);
    EXPECT_EQ(g.seconds, 5);
    EXPECT_EQ(g.hundredths, 50);
    EXPECT_EQ(splitTime(2.3).hundredths, 30);  // 2.3 is 2.2999...: not 29
    EXPECT_DOUBLE_EQ(readTime({0, 0, 75, 0}), 75.0);  // fields are never wrapped
    // Reading stops at the first character that is no digit, and text without a leading digit
    // counts as 0 rather than as an error.
    EXPECT_EQ(fieldValue("07x"), 7);
    EXPECT_EQ(fieldValue("abc"), 0);
    EXPECT_EQ(fieldText(5), "05");
    EXPECT_EQ(toMicroseconds(2.5), 2500000);
}

TEST(JoinerTimeFields, RangeChecksNameTheirMessage) {
    // An empty key means the range is accepted. checkStart takes no duration, so d is idle in the
    // start rows; the last row shows that an end exactly at the clip's duration is allowed.
    struct Case {
        bool startField;
        double s, e, d;
        const char* key;
    } cases[] = {
        {true, -1, 5, 10, "showmessageTime4"},
        {true, 6, 5, 10, "showmessageTime1"},
        {true, 5, 5, 10, "showmessageTime1"},  // nothing would be left
        {true, 1, 5, 10, ""},
        {false, 1, 11, 10, "showmessageTime2"},
        {false, 6, 5, 10, "showmessageTime3"},
        {false, 1, 10, 10, ""},
    };
    for (const Case& c : cases) {
        const RangeProblem p = c.startField ? checkStart(c.s, c.e) : checkEnd(c.s, c.e, c.d);
        EXPECT_EQ(problemKey(p), QString::fromLatin1(c.key)) << c.s << " " << c.e;
    }
}

TEST(JoinerTimeFields, ApplyToAllFitsEachClip) {
    const SimpleDataPtr selected = clipOf(40);
    selected->isTrimFanxuan = true;
    const SimpleDataPtr longer = clipOf(30), shorter = clipOf(15), tiny = clipOf(8), exact = clipOf(10);
    // The range lasts 10 s. The 30 s clip takes it as it is; in the 15 s clip 20 is 5 s past the
    // end, so both edges move back by 5. The 8 s clip cannot hold 10 s and is taken whole, and the
    // 10 s clip slides from 10..20 to 0..10. The trim flag travels with the range, and the
    // selected clip is skipped although it is in the list.
    applyRangeToAll({selected, longer, shorter, tiny, exact}, selected, 10, 20);
    EXPECT_EQ(longer->cutTimeRange_start, 10000000);
    EXPECT_EQ(longer->cutTimeRange_stop, 20000000);
    EXPECT_EQ(shorter->cutTimeRange_start, 5000000);  // same length, ending at the end
    EXPECT_EQ(shorter->cutTimeRange_stop, 15000000);
    EXPECT_EQ(tiny->cutTimeRange_start, 0);  // longer than the clip: all of it
    EXPECT_EQ(tiny->cutTimeRange_stop, 8000000);
    EXPECT_EQ(exact->cutTimeRange_start, 0);  // never an empty range
    EXPECT_EQ(exact->cutTimeRange_stop, 10000000);
    EXPECT_TRUE(longer->isTrimFanxuan);
    EXPECT_EQ(selected->cutTimeRange_stop, 0);  // the selected clip is left as it is
}

TEST(JoinerProfileTargets, ChoiceAndCustomSizeOnEveryClip) {
    auto& defaults = platform::UserDefaults::standard();
    const SimpleDataPtr wide = clipOf(10, 1920, 1080), small = clipOf(4, 320, 240);
    exportkit::ProfileChoice choice;
    choice.extName = "mp4";
    choice.resolution = "1280x720";
    choice.framerate = "25";
    choice.bitrate = "2000";
    choice.abitrate = "128";
    applyChoiceToClips(choice, false, {wide, small});
    for (const SimpleDataPtr& c : {wide, small}) {
        EXPECT_EQ(c->targetData.width, 1280);
        EXPECT_EQ(c->targetData.extension, "mp4");
        EXPECT_EQ(c->targetData.fps, 25.0);
    }
    // Video and audio rates add up, and 0.125 turns bits into bytes: 10 * 2128 * 0.125 = 2660. The
    // clip's own duration enters, so each clip gets its own size from one choice.
    EXPECT_FLOAT_EQ(wide->targetData.fileSize, float(10 * (2000 + 128) * 0.125));

    // A custom width with no custom height: each clip keeps the height it had as target.
    const auto& keys = exportkit::ChoiceKeys::joiner();
    // The custom size is read from the defaults, not from the choice, which still says 1280x720.
    // With the height key removed only the width is given.
    defaults.setString(keys.resolution, exportkit::kCustomValue);
    defaults.setInteger(exportkit::kCustomWidthKey, 1000);
    defaults.removeObjectForKey(exportkit::kCustomHeightKey);
    // The two heights differ, so a height copied from one clip to the other, or left from
    // 1280x720, would fail the checks below.
    wide->targetData.height = 1080;
    small->targetData.height = 240;
    applySettingToClips(exportkit::kSettingFrameSize, choice, keys, {wide, small});
    EXPECT_EQ(wide->targetData.width, 1000);
    EXPECT_EQ(wide->targetData.height, 1080);
    EXPECT_EQ(small->targetData.width, 1000);
    EXPECT_EQ(small->targetData.height, 240);
    // Defaults outlive the test, so the custom size is taken out again before another test reads
    // it.
    defaults.removeObjectForKey(keys.resolution);
    defaults.removeObjectForKey(exportkit::kCustomWidthKey);
}

// A delegate under the test's control: value is what the panel reads at its next poll, cancels
// decides whether it claims to handle cancelling, and cancelled counts the calls that got through.
class Source : public ConvertJoinProgressDelegate {
public:
    float value = 0;
    bool cancels = true;
    int cancelled = 0;
    bool answersChangeProgress() const override { return true; }
    float changeProgress() override { return value; }
    bool answersCancelConvertJoin() const override { return cancels; }
    void cancelConvertJoin() override { ++cancelled; }
};

TEST(JoinProgressPanel, ShowsTheDelegatesPercentAndPassesCancelOn) {
    ConvertJoinProgressVC panel;
    Source source;
    panel.setJoinDelegate(&source);
    source.value = 45.6f;
    // Asking directly saves waiting for the timer. The fraction stays exact at 0.456 while the
    // text is rounded to a whole percent, 45.6 to 46.
    panel.convertJoinGetProgress();
    EXPECT_FLOAT_EQ(panel.progress(), 0.456f);
    EXPECT_EQ(panel.progressStatues(), "46%");
    // Values below 0, above 100 or not a number are dropped, and the panel goes on showing the
    // last good percent.
    for (float bad : {-1.0f, 101.0f, std::nanf("")}) {
        source.value = bad;
        panel.convertJoinGetProgress();
        EXPECT_FLOAT_EQ(panel.progress(), 0.456f);
        EXPECT_EQ(panel.progressStatues(), "46%");
    }
    source.value = 80;
    QTest::qWait(450);  // the panel polls by itself
    EXPECT_EQ(panel.progressStatues(), "80%");

    // When the delegate does not answer cancelling, a click must neither call it nor stop the
    // polling, as the join is still running. Once it answers, the same click does both.
    source.cancels = false;
    panel.show();
    QTest::mouseClick(panel.cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(source.cancelled, 0);
    EXPECT_TRUE(panel.polling());
    source.cancels = true;
    QTest::mouseClick(panel.cancelBtn(), Qt::LeftButton);
    EXPECT_EQ(source.cancelled, 1);
    EXPECT_FALSE(panel.polling());
}

TEST(JoinProgressPanel, WithoutADelegateNothingChanges) {
    ConvertJoinProgressVC panel;
    // Polling begins with the panel itself, not with the delegate, so a poll may find none; the
    // text then stays empty. Closing is what ends the polling here.
    panel.convertJoinGetProgress();
    EXPECT_EQ(panel.progressStatues(), "");
    EXPECT_TRUE(panel.polling());
    panel.closeWindow();
    EXPECT_FALSE(panel.polling());
}

// The parameter is the number stored under AppLanguage. Language and layout direction are shared
// by the whole process, so TearDown puts both back, removing the key before setLanguage is called
// again.
class JoinerTextFit : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        platform::UserDefaults::standard().removeObjectForKey("AppLanguage");
        services::Language::setLanguage();
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    }
};

TEST_P(JoinerTextFit, EveryTextFitsItsControl) {
    // The harness comes first because its constructor clears every default, which would wipe the
    // language key. After the key is set, setLanguage loads it and changeLanguage brings it to the
    // window already built.
    kestrel::test::JoinerWindowHarness h;
    platform::UserDefaults::standard().setInteger("AppLanguage", GetParam());
    services::Language::setLanguage();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    h.window().changeLanguage();
    const bool arabic = GetParam() == 8;
    for (QWidget* control : h.window().textControls()) {
        // The whole text comes from a property, and the fit is judged on the control itself.
        const QString full = control->property("fullText").toString();
        EXPECT_FALSE(full.isEmpty()) << control->metaObject()->className();
        EXPECT_TRUE(textFits(control)) << full.toStdString() << " in language " << GetParam();
        EXPECT_EQ(control->layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // No key shows as its own text.
        EXPECT_FALSE(full.contains("BtnTitle") || full.contains("stringValue") || full.startsWith("joinner_"))
            << full.toStdString();
    }
    EXPECT_EQ(h.window().layoutDirection(), Qt::LeftToRight);  // the layout is never mirrored
}

// The upper bound is left out, so the languages run from 0 to 8.
INSTANTIATE_TEST_SUITE_P(AllLanguages, JoinerTextFit, ::testing::Range(0, 9));

// In every language a row's texts stay clear of its transition pop-up: the pop-up grows with the
// longest transition name, and the file size beside the frame size must not run under it.
TEST_P(JoinerTextFit, ARowsTextsStayClearOfItsTransitionPopUp) {
    kestrel::test::JoinerWindowHarness h;
    platform::UserDefaults::standard().setInteger("AppLanguage", GetParam());
    services::Language::setLanguage();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    h.window().changeLanguage();
    // Directory and clip are made on the first run and kept until the process ends, so the nine
    // languages share one generated file.
    static kestrel::test::TempDir* media = new kestrel::test::TempDir;
    static const QString clip = [] {
        const std::string path = media->file("row.mp4");
        kestrel::test::makeMedia(path, kestrel::test::FixtureSpec{.duration_s = 1.0});
        return QString::fromStdString(path);
    }();
    // The same file goes in twice, so the first row has a clip after it.
    h.addThroughPanel({clip, clip});
    h.window().show();
    // Visibility and geometry are read below, so the window must really be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.window()));
    auto* cell = h.cell(0);
    ASSERT_NE(cell, nullptr);
    QWidget* popUp = cell->transitionButton();
    ASSERT_TRUE(popUp->isVisible());
    for (QLabel* label : {cell->nameLabel(), cell->durationLabel(), cell->frameLabel(), cell->sizeLabel(), cell->cutLengthLabel()}) {
        // A hidden label draws nothing and cannot collide.
        if (!label->isVisible()) continue;
        // Where the text is drawn inside the label, by its alignment and direction.
        const QRect text = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
                                               QSize(label->fontMetrics().horizontalAdvance(label->text()), label->height()),
                                               label->geometry());
        // The drawn text is compared, not the label's box, which may be wider than its words. Both
        // rectangles are in parent coordinates, so this holds only while label and pop-up share a
        // parent.
        EXPECT_FALSE(text.intersects(popUp->geometry()))
            << label->text().toStdString() << " at " << text.x() << "+" << text.width() << " under the pop-up at " << popUp->x()
            << " in language " << GetParam();
    }
}

}  // namespace
