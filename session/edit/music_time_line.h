#pragma once
// Where a music item sounds in an output. Music items are placed on the output's time line (what
// plays after the cut and the speed): a start of 3 s sounds 3 s into the exported file, whatever
// source range and speed it shows. A convert writes one source range at one speed, which may be
// only a part of the output (the parts kept around a removed range); this is the one conversion
// from the output's time line to such a part's own, used by the preview (each part on the
// player's time line) and by every convert of an export, so each kept moment of the video carries
// the music the preview plays with it. The music itself plays at its own pace whatever the speed.
#include <QList>

#include "model/music_info.h"
#include "session/edit/music_timing.h"

#include <cstdint>

namespace kestrel::session {
struct EditState;
}

namespace kestrel::session {

// A source range [fromSeconds, toSeconds) of the video shown at speed, beginning
// outputStartSeconds into the output.
struct OutputSpan {
    double fromSeconds = 0;
    double toSeconds = 0;
    double speed = 1.0;
    double outputStartSeconds = 0;

    double lengthSeconds() const;
    // The output time of a source time.
    double outputTime(double sourceSeconds) const;
};

// The tracks (music file part, place on the span's own time line) one item sounds as in that
// span, in order;
// empty when none of it falls inside. A repeating item that starts before the span takes two
// tracks: the rest of the part it is in, then the part repeating. A fade belongs to the item's own
// start or end and is kept only where that end falls inside the output.
QList<DubbingTrack> dubbingTracksInOutput(const kestrel::model::MusicInfo& info, const OutputSpan& span);

// The source ranges an export of the edit writes, in output order: the trim range (the whole
// file without one), or the parts kept around a removed range.
QList<OutputSpan> outputSpans(const EditState& state, double sourceSeconds);
// Where a moment of the source plays in the output: inside a written span, its place there; in a
// part the export leaves out, the output moment that part falls at.
double outputSecondsOfSource(const EditState& state, double sourceSeconds, double sourceLength);
// The span a convert of the source range [cutFrom_us, cutTo_us) writes within that output.
OutputSpan outputSpanOfCut(const EditState& state, double sourceSeconds, int64_t cutFrom_us, int64_t cutTo_us);

}  // namespace kestrel::session
