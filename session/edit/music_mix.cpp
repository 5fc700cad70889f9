/*
 * Places the checked music items twice: live in the preview player, and as engine tracks of a
 * transcoding job. Both paths ask dubbingTracksInOutput for an item's tracks within a span. The
 * job gets them on that span's own time line, while the player needs them shifted to where the
 * span lies in the whole file. The engine takes microseconds, the player MediaTime values.
 */
#include "session/edit/music_mix.h"

#include "engine/mediacore/media_core.h"
#include "engine/player/DIVuverIzizud.h"
#include "session/edit/music_timing.h"
#include "session/edit/watermark_records.h"

namespace kestrel::session {

namespace {

platform::MediaTime mediaTime(double seconds) {
    return seconds == 0 ? platform::MediaTime::zero() : platform::MediaTime::fromSeconds(seconds, 1000000000);
}

}  // namespace

// Pausing comes before the old mix is cleared, so playback does not run on over a half-built one.
// The count is of tracks, not items: one item may give several per span.
int addDubbingWithPlayer(kestrel::player::DIVuverIzizud* player, const QList<kestrel::model::MusicInfo>& musicList,
                         bool removeOriginal, const QList<OutputSpan>& spans) {
    if (!player) return 0;
    const bool wasPlaying = player->playerStatus() == 1;
    if (wasPlaying) player->pause();
    player->ClearDubbingMusic();
    int added = 0;
    for (const kestrel::model::MusicInfo& info : musicList) {
        if (!info.isCheck) continue;
        for (const OutputSpan& span : spans) {
            // The player plays the whole file at the speed: a span starts at its source start
            // over the speed on the player's time line.
            const double shift = span.fromSeconds / (span.speed > 0 ? span.speed : 1.0);
            // A span starting at source second 20 with speed 2 has a shift of 10, so a track at 3
            // s of the span goes in at 13 s. The source times are not shifted, as they lie in the
            // music file.
            for (const DubbingTrack& t : dubbingTracksInOutput(info, span)) {
                const int32_t result = player->AddDubbingMusic(
                    info.path.toUtf8().constData(), mediaTime(t.sourceStart), mediaTime(t.sourceEnd),
                    mediaTime(shift + t.timelineStart), mediaTime(shift + t.timelineEnd), mediaTime(t.fadeIn),
                    mediaTime(t.fadeOut), t.volume);
                if (result >= 1) ++added;
            }
        }
    }
    if (wasPlaying) {
        player->DisableMainAudio(removeOriginal);
        player->play();
    }
    return added;
}

int addDubbingMusic(void* job, const QList<kestrel::model::MusicInfo>& musicList, bool removeOriginal,
                    const OutputSpan& span) {
    int result = 1;
    for (const kestrel::model::MusicInfo& info : musicList) {
        if (!info.isCheck) continue;
        for (const DubbingTrack& t : dubbingTracksInOutput(info, span)) {
            result = apiMediaConvertAddDubbingMusic(
                job, info.path.toUtf8().constData(), microsecondsFromSeconds(t.sourceStart),
                microsecondsFromSeconds(t.sourceEnd), microsecondsFromSeconds(t.timelineStart),
                microsecondsFromSeconds(t.timelineEnd), microsecondsFromSeconds(t.fadeIn),
                microsecondsFromSeconds(t.fadeOut), t.volume);
            if (result < 1) break;
        }
        // The inner break leaves only the track loop; this one stops the remaining items too.
        if (result < 1) break;
    }
    // The drop is asked for even after a refused track, but its result replaces only a good one,
    // so the earlier refusal is still what the caller gets.
    if (removeOriginal) {
        const int32_t dropped = apiMediaConvertDisableMainAudio(job);
        if (result >= 1) result = dropped;
    }
    return result;
}

}  // namespace kestrel::session
