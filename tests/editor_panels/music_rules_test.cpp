// Music timing: the time rows, the bar and prune rules, and the tracks each item becomes in an output.
#include <gtest/gtest.h>

#include "session/edit/edit_state.h"
#include "session/edit/music_time_line.h"
#include "session/edit/music_timing.h"

#include <vector>

using namespace kestrel::session;

TEST(MusicTimeRows, MillisecondsAreWrittenAndReadBack) {
    EXPECT_EQ(millisecondTexts(3725.5), (QStringList{"01", "02", "05", "500"}));
    EXPECT_EQ(millisecondTexts(0.0015), (QStringList{"00", "00", "00", "001"}));
    EXPECT_EQ(millisecondTexts(360000).first(), "100");
    EXPECT_EQ(millisecondTexts(10.25f).last(), "250");
    EXPECT_DOUBLE_EQ(secondsFromMillisecondTexts("01", "02", "05", "500"), 3725.5);
    EXPECT_EQ(steppedMusicFieldValue(59, 1, false), 59);
    EXPECT_EQ(steppedMusicFieldValue(0, -1, false), 0);
    EXPECT_EQ(steppedMusicFieldValue(999, 1, true), 999);
}

TEST(MusicTiming, NewItemsStartNowAndUseAtMostTheVideosLength) {
    const kestrel::model::MusicInfo longer = newMusicInfo("a.mp3", 90, 60, 10);
    EXPECT_EQ(longer.duration, 60);
    EXPECT_EQ(longer.pruneDuration, 60);
    EXPECT_EQ(longer.positionStart, 10);
    EXPECT_EQ(longer.positionEnd, 60);
    EXPECT_EQ(longer.volume, 0.5f);
    EXPECT_TRUE(longer.isCheck);
    const kestrel::model::MusicInfo shorter = newMusicInfo("b.mp3", 8, 28.855, 2);
    EXPECT_EQ(shorter.pruneDuration, 8);
    EXPECT_FLOAT_EQ(shorter.positionEnd, 28.855f) << "the span runs to the video's end, so Repeat can fill it";
}

TEST(MusicTiming, BarAndLengthRowsKeepTheUsedPartInsideTheSpan) {
    kestrel::model::MusicInfo info = newMusicInfo("a.mp3", 60, 40, 0);
    info.pruneDuration = 25;
    changeRangeValue(info, 0.25, 0.75, 40);
    EXPECT_EQ(info.positionStart, 10);
    EXPECT_EQ(info.positionEnd, 30);
    EXPECT_EQ(info.pruneDuration, 20);
    info.pruneDuration = 20;
    changeRangeValue(info, 0.25, 0.75, 40);
    EXPECT_EQ(info.pruneDuration, 20);

    setPositionLength(info, 100, 40);  // a length past the video's end stops at the end
    EXPECT_EQ(info.positionEnd, 40);
    setPositionLength(info, 5, 40);
    EXPECT_EQ(info.positionEnd, 15);
    EXPECT_EQ(info.pruneDuration, 5);
    setPruneLength(info, 50);
    EXPECT_EQ(info.pruneDuration, 5);
}

TEST(MusicTiming, SettingThePruneStartAndEndAtThePreviewPosition) {
    kestrel::model::MusicInfo info = newMusicInfo("a.mp3", 60, 100, 0);
    info.pruneStart = 10;
    info.pruneDuration = 10;
    setPruneEndAt(info, 5, 100);  // before the start: the used part starts at 0
    EXPECT_EQ(info.pruneStart, 0);
    EXPECT_EQ(info.pruneDuration, 5);
    setPruneStartAt(info, 30, 60);  // after the end: the used part runs to the end of the file
    EXPECT_EQ(info.pruneStart, 30);
    EXPECT_EQ(info.pruneDuration, 30);

    kestrel::model::MusicInfo tight = newMusicInfo("a.mp3", 60, 40, 30);  // span 30..40
    tight.pruneStart = 0;
    setPruneEndAt(tight, 20, 40);  // 20 s used: the span is shifted to end at the video's end
    EXPECT_EQ(tight.positionStart, 20);
    EXPECT_EQ(tight.positionEnd, 40);
}

// One item placed at 5..50 s of the output's time line, a 30 s used part starting 12 s into a
// 60 s file, in outputs of the whole file, of a trim, at double speed and in the parts kept
// around a removed range.
TEST(MusicTimeLine, TracksInEachOutput) {
    kestrel::model::MusicInfo info;
    info.duration = 60;
    info.positionStart = 5;
    info.positionEnd = 50;
    info.pruneStart = 12;
    info.pruneDuration = 30;
    info.volume = 0.25f;
    info.fadeIn = true;
    struct Track {
        double sourceStart, sourceEnd, timelineStart, timelineEnd;
        bool fadeIn;
    };
    struct Case {
        const char* name;
        bool prune, repeat;
        OutputSpan span;
        std::vector<Track> tracks;
    };
    const Case cases[] = {
        {"whole file, once", false, false, {0, 100, 1}, {{0, 30, 5, 35, true}}},
        {"whole file, repeated", false, true, {0, 100, 1}, {{0, 60, 5, 50, true}}},
        {"whole file, pruned", true, false, {0, 100, 1}, {{12, 42, 5, 35, true}}},
        {"whole file, pruned and repeated", true, true, {0, 100, 1}, {{12, 42, 5, 50, true}}},
        // Items sit on the output's time line: a trimmed output starts them where they say.
        {"trim 20..40, pruned", true, false, {20, 40, 1}, {{12, 27, 5, 20, true}}},
        {"trim 20..40, pruned and repeated", true, true, {20, 40, 1}, {{12, 42, 5, 20, true}}},
        {"trim 2..10", true, false, {2, 10, 1}, {{12, 15, 5, 8, true}}},
        // Twice as fast: the output lasts 50 s; the music keeps its own pace and its place.
        {"double speed", true, false, {0, 100, 2}, {{12, 42, 5, 35, true}}},
        {"double speed, trimmed", true, false, {30, 60, 2}, {{12, 22, 5, 15, true}}},
        // Around a removed range 20..60: the part after it begins 20 s into the output and
        // carries the music on from there.
        {"part before a removed range", true, false, {0, 20, 1, 0}, {{12, 27, 5, 20, true}}},
        {"part after a removed range", true, false, {60, 100, 1, 20}, {{27, 42, 0, 15, false}}},
        {"part after a removed range, repeated", true, true, {60, 100, 1, 20}, {{27, 42, 0, 15, false}, {12, 42, 15, 30, false}}},
    };
    for (const Case& c : cases) {
        info.prune = c.prune;
        info.repeat = c.repeat;
        const QList<DubbingTrack> tracks = dubbingTracksInOutput(info, c.span);
        ASSERT_EQ(size_t(tracks.size()), c.tracks.size()) << c.name;
        for (size_t i = 0; i < c.tracks.size(); ++i) {
            const DubbingTrack& t = tracks[qsizetype(i)];
            const Track& want = c.tracks[i];
            EXPECT_DOUBLE_EQ(t.sourceStart, want.sourceStart) << c.name << ", track " << i;
            EXPECT_DOUBLE_EQ(t.sourceEnd, want.sourceEnd) << c.name << ", track " << i;
            EXPECT_DOUBLE_EQ(t.timelineStart, want.timelineStart) << c.name << ", track " << i;
            EXPECT_DOUBLE_EQ(t.timelineEnd, want.timelineEnd) << c.name << ", track " << i;
            EXPECT_EQ(t.fadeIn, want.fadeIn ? 1.0 : 0.0) << c.name << ", track " << i;
            EXPECT_EQ(t.fadeOut, 0.0) << c.name;
            EXPECT_FLOAT_EQ(float(t.volume), 0.25f) << c.name;
        }
    }
}

// The spans an edit's export writes, where each begins on the output's time line.
TEST(MusicTimeLine, OutputSpansOfAnEdit) {
    EditState state;
    state.speed = 1.5;
    auto expectSpans = [](const QList<OutputSpan>& spans, std::vector<OutputSpan> want, const char* name) {
        ASSERT_EQ(size_t(spans.size()), want.size()) << name;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_DOUBLE_EQ(spans[qsizetype(i)].fromSeconds, want[i].fromSeconds) << name << ", span " << i;
            EXPECT_DOUBLE_EQ(spans[qsizetype(i)].toSeconds, want[i].toSeconds) << name << ", span " << i;
            EXPECT_DOUBLE_EQ(spans[qsizetype(i)].speed, want[i].speed) << name << ", span " << i;
            EXPECT_DOUBLE_EQ(spans[qsizetype(i)].outputStartSeconds, want[i].outputStartSeconds) << name << ", span " << i;
        }
    };
    expectSpans(outputSpans(state, 30), {{0, 30, 1.5, 0}}, "whole file");
    state.trimStart_us = 4000000;
    state.trimStop_us = 20000000;
    expectSpans(outputSpans(state, 30), {{4, 20, 1.5, 0}}, "trim 4..20");
    // A music start of 3 s lies 3 s into that output, not where 3 s of the source lands.
    kestrel::model::MusicInfo info = newMusicInfo("m.wav", 10, 30, 3);
    const QList<DubbingTrack> tracks = dubbingTracksInOutput(info, outputSpans(state, 30).first());
    ASSERT_EQ(tracks.size(), 1);
    EXPECT_DOUBLE_EQ(tracks[0].timelineStart, 3);
    EXPECT_NEAR(tracks[0].timelineEnd, 16.0 / 1.5, 1e-6);  // the output ends before the music
    state.removeSelectedPart = true;
    expectSpans(outputSpans(state, 30), {{0, 4, 1.5, 0}, {20, 30, 1.5, 4 / 1.5}}, "removed 4..20");
    const OutputSpan after = outputSpanOfCut(state, 30, 20000000, 30000000);
    EXPECT_DOUBLE_EQ(after.outputStartSeconds, 4 / 1.5);
    state.trimStart_us = 0;
    expectSpans(outputSpans(state, 30), {{20, 30, 1.5, 0}}, "removed from the start");
}

