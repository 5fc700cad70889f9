/*
 * Converts between seconds and the panel's time fields, and keeps a music item's two ranges
 * consistent while they are edited. One range is the item's place on the video (positionStart to
 * positionEnd), the other the used part of the music file (pruneStart plus pruneDuration). Most
 * edits change one range and then shorten the used part to fit the place; setPruneEndAt instead
 * widens the place. The functions keep no state of their own and change the item passed in.
 */
#include "session/edit/music_timing.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {

// Negative and non-finite times show as zero. 3725.25 s gives 1 hour, leaves 125.25 s, hence 2
// minutes and 5 seconds, and the fraction gives 250: "01", "02", "05", "250".
QStringList millisecondTexts(double t) {
    if (!std::isfinite(t) || t < 0) t = 0;
    const double whole = std::floor(t);
    const int hours = static_cast<int>(static_cast<long long>(whole) / 3600);
    const double rest = t - 3600.0 * hours;
    const int minutes = static_cast<int>(static_cast<long long>(std::floor(rest)) / 60);
    const int seconds = static_cast<int>(std::floor(rest - 60.0 * minutes));
    // A float second count such as 10.25f is a hair off; do not lose a millisecond to it.
    const int milliseconds = std::min(999, static_cast<int>((t - whole) * 1000.0 + 1e-4));
    return {QString::asprintf("%02i", hours), QString::asprintf("%02i", minutes), QString::asprintf("%02i", seconds),
            QString::asprintf("%03i", milliseconds)};
}

// toInt yields 0 for text that is not a number, so an empty field counts as nothing. Fields are
// not limited to 59: "90" seconds adds 90 s.
double secondsFromMillisecondTexts(const QString& hours, const QString& minutes, const QString& seconds,
                                   const QString& milliseconds) {
    return hours.toInt() * 3600.0 + minutes.toInt() * 60.0 + seconds.toInt() + milliseconds.toInt() / 1000.0;
}

int steppedMusicFieldValue(int value, int delta, bool isMillisecondField) {
    return std::clamp(value + delta, 0, isMillisecondField ? 999 : 59);
}

// duration is capped at the video's length, while musicDuration keeps the file's full length,
// against which setPruneLength later measures what is left to use.
kestrel::model::MusicInfo newMusicInfo(const QString& path, double musicDuration, double videoDuration, double now) {
    kestrel::model::MusicInfo info;
    info.path = path;
    info.musicDuration = static_cast<float>(musicDuration);
    info.duration = static_cast<float>(std::min(musicDuration, videoDuration));
    info.positionStart = static_cast<float>(std::clamp(now, 0.0, videoDuration));
    // The item spans to the video's end: a shorter music plays once and stops at its own end
    // (the export's rule), or with Repeat fills the span.
    info.positionEnd = static_cast<float>(std::max(0.0, videoDuration));
    info.pruneStart = 0;
    info.pruneDuration = info.duration;
    info.volume = 0.5f;
    info.isCheck = true;
    return info;
}

// With a place of 50 s and a used part of 20 s this is 20 without repeat and 50 with it. A place
// whose end lies before its start counts as 0.
double musicPlayedLength(const kestrel::model::MusicInfo& info) {
    const double span = std::max(0.0, double(info.positionEnd) - info.positionStart);
    return info.repeat ? span : std::min(span, double(info.pruneDuration));
}

// Works in one direction only: widening the place again does not bring back a used part shortened
// earlier.
void applySpanRule(kestrel::model::MusicInfo& info) {
    const float span = info.positionEnd - info.positionStart;
    if (span < info.pruneDuration) info.pruneDuration = std::max(0.0f, span);
}

// On an 80 s video, 0.25 to 0.75 becomes 20 s to 60 s; a used part of 50 s is then cut to 40.
void changeRangeValue(kestrel::model::MusicInfo& info, double lower, double upper, double videoDuration) {
    info.positionStart = static_cast<float>(lower * videoDuration);
    info.positionEnd = static_cast<float>(upper * videoDuration);
    applySpanRule(info);
}

// The start stays and the end gives way: from 50 s on a 60 s video, a length of 20 ends at 60,
// which leaves at most 10 s for the used part.
void setPositionLength(kestrel::model::MusicInfo& info, double length, double videoDuration) {
    length = std::max(0.0, length);
    info.positionEnd = static_cast<float>(std::min(videoDuration, info.positionStart + length));
    applySpanRule(info);
}

// Two limits apply, the music left after pruneStart and the place on the video. With 100 s of
// music, pruneStart 70 and a place of 50 s, the most it accepts is 30.
void setPruneLength(kestrel::model::MusicInfo& info, double length) {
    const double room = std::max(0.0, double(info.musicDuration) - info.pruneStart);
    const double span = std::max(0.0, double(info.positionEnd) - info.positionStart);
    info.pruneDuration = static_cast<float>(std::clamp(length, 0.0, std::min(room, span)));
}

// The old end is kept when t lies before it, otherwise the part runs to the end of the music. For
// a part from 10 to 30, t = 25 leaves 5 s; t = 40 in 100 s of music gives 60 s, before the span
// rule.
void setPruneStartAt(kestrel::model::MusicInfo& info, double t, double musicDuration) {
    const double end = info.pruneStart + info.pruneDuration;
    info.pruneStart = static_cast<float>(t);
    info.pruneDuration = static_cast<float>(end > t ? end - t : std::max(0.0, musicDuration - t));
    applySpanRule(info);
}

void setPruneEndAt(kestrel::model::MusicInfo& info, double t, double videoDuration) {
    // A start behind the new end would give a negative length, so the part then begins at the
    // start of the file.
    if (info.pruneStart > t) info.pruneStart = 0;
    info.pruneDuration = static_cast<float>(t - info.pruneStart);
    if (info.pruneDuration > info.positionEnd - info.positionStart) {
        info.positionEnd = info.positionStart + info.pruneDuration;
        // Past the video's end the place moves back instead of being cut. At 40 to 60 s of a 60 s
        // video, a 30 s part would end at 70, so the place becomes 30 to 60.
        if (info.positionEnd > videoDuration) {
            info.positionStart = static_cast<float>(std::max(0.0, videoDuration - info.pruneDuration));
            info.positionEnd = static_cast<float>(videoDuration);
        }
    }
}

}  // namespace kestrel::session
