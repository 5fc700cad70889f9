/*
 * Builds a split-screen collage on a virtual video from plain values, and probes the files meant
 * for its cells. fillCollage works out the total length and the cells' start times from the same
 * spec, then hands each part to a helper: one scene per cell with media, one for the border, one
 * audio track. The scene helpers take their own scene out again when its setup fails, so one bad
 * part does not disturb the rest. Times are in microseconds, and results are 1 or a failing engine
 * code.
 */
#include "session/edit/collage_composition.h"

#include "engine/editing/lookup_filter.h"
#include "engine/editing/rdve.h"
#include "session/jobs/engine_outcome.h"
#include "session/model/ve_audio.h"
#include "session/model/ve_media.h"
#include "session/model/ve_scene.h"
#include "session/model/ve_virual_video.h"

#include <QDebug>
#include <algorithm>
#include <cstring>
#include <memory>

namespace kestrel::session {

namespace {

SLIDE_RECT slide(const CellEdges& e) {
    return SLIDE_RECT{float(e.left), float(e.top), float(e.right), float(e.bottom)};
}

// Bit 0 is the horizontal mirror and bit 1 the vertical one, so both together give 3 and none
// gives 0.
int flipCode(const CollageCell& cell) { return (cell.mirrorHorizontal ? 1 : 0) | (cell.mirrorVertical ? 2 : 0); }

// Places one media of a cell; 1 or the failing code.
int32_t placeMedia(void* media, const CollageCell& cell, int64_t from_us, int64_t to_us, int64_t cut_start_us,
                   int64_t cut_end_us, float factor, const QByteArray& lookup) {
    // Stops at the first refused setting and leaves the media half set up in its scene; the caller
    // must then drop that scene.
    int32_t rc;
    if (!accepted(rc = rdVESetMediaTimeLine(media, from_us, to_us))) return rc;
    if (!accepted(rc = rdVESetMediaCutTime(media, cut_start_us, cut_end_us))) return rc;
    if (!accepted(rc = rdVESetMediaFactor(media, factor))) return rc;
    if (!accepted(rc = rdVESetMediaDisplayMode(media, 3))) return rc;
    if (!accepted(rc = rdVESetMediaRotateAngle(media, cell.angle))) return rc;
    if (!accepted(rc = rdVESetMediaFlip(media, flipCode(cell)))) return rc;
    if (!accepted(rc = rdVESetMediaClip(media, slide(cell.clip)))) return rc;
    if (!accepted(rc = rdVESetMediaShowRect(media, slide(cell.show)))) return rc;
    // Colouring is optional: a refusal is only logged, and the fixed 1 below keeps its code from
    // failing the cell.
    if (!lookup.isEmpty() && !accepted(rc = rdVESetMediaLookupFilter(media, lookup.constData())))
        qWarning() << "look-up table refused:" << rc;
    return 1;
}

}  // namespace

// Cells of 2 s and 5 s give 7 s in sequential play and 5 s otherwise. Without any media the result
// is 0, which fillCollage takes as the sign to set up neither cells nor music.
int64_t collageLengthUs(const CollageSpec& spec) {
    int64_t total = 0;
    for (const CollageCell& cell : spec.cells) {
        if (!cell.holdsMedia()) continue;
        total = spec.sequential ? total + cell.trimDuration_us : std::max(total, cell.trimDuration_us);
    }
    return total;
}

// Gives one entry per cell, empty ones included, so that indexes match spec.cells. A picture
// starts at 0 but still uses up its turn: in sequential play, a 4 s video, a 3 s picture and a 5 s
// video give 0, 0 and 7 s.
std::vector<int64_t> cellStartsUs(const CollageSpec& spec) {
    std::vector<int64_t> starts;
    int64_t running = 0;
    for (const CollageCell& cell : spec.cells) {
        starts.push_back(spec.sequential && cell.holdsMedia() && cell.isVideo ? running : 0);
        if (spec.sequential && cell.holdsMedia()) running += cell.trimDuration_us;
    }
    return starts;
}

MediaFacts probeCollageMedia(const QString& path) {
    MediaFacts facts;
    int64_t duration_us = 0;
    unsigned char audio[528];
    unsigned char video[548];
    // Zeroed first, so that fields the engine does not fill read as 0 and fail the size check
    // below.
    std::memset(audio, 0, sizeof audio);
    std::memset(video, 0, sizeof video);
    const QByteArray utf8 = path.toUtf8();
    if (!accepted(rdVEGetMediaInfoLite(utf8.constData(), &duration_us, audio, video))) return facts;
    int32_t width = 0, height = 0;
    // Copied out bytewise because the buffer is a plain byte array with no alignment promised for
    // an int32_t.
    std::memcpy(&width, video + 132, 4);
    std::memcpy(&height, video + 136, 4);
    // A file without a picture, such as plain sound, ends here with ok still false.
    if (width <= 0 || height <= 0) return facts;
    facts.ok = true;
    facts.width = width;
    facts.height = height;
    // A length above 0 is what tells a video from a still picture, which gets the fixed picture
    // length instead.
    facts.isVideo = duration_us > 0;
    facts.duration_us = facts.isVideo ? duration_us : kPictureLength_us;
    return facts;
}

int64_t probeDurationUs(const QString& path) {
    int64_t duration_us = 0;
    unsigned char audio[528];
    unsigned char video[548];
    std::memset(audio, 0, sizeof audio);
    std::memset(video, 0, sizeof video);
    const int32_t rc = rdVEGetMediaInfoLite(path.toUtf8().constData(), &duration_us, audio, video);
    // A refused code that is not negative becomes -1, so callers can rely on the sign alone to
    // detect failure.
    return accepted(rc) ? duration_us : rc < 0 ? rc : -1;
}

bool isUsableLookupTable(const QString& path) { return editing::isUsableLookupFile(path.toStdString()); }

namespace {

// A new scene of the video over [0, end_us); null with the failing code in *rc.
VEScene* addCollageScene(VEVirualVideo& video, int64_t end_us, int32_t* rc) {
    // *rc is written only on failure, so the caller sets it beforehand. The video takes ownership
    // of the scene; the returned pointer is borrowed and must not be used after removeScene.
    auto scene = std::make_unique<VEScene>(0, end_us);
    if (!scene->hScene()) {
        *rc = -7;
        return nullptr;
    }
    VEScene* added = video.addScene(std::move(scene));
    if (!added) *rc = -7;
    return added;
}

// The file as a new media at the top of the scene; null when the engine cannot use it.
void* addCollageMedia(VEScene& scene, const QString& path) {
    auto media = std::make_unique<VEMedia>(path);
    media->filePath = path;
    VEMedia* added = scene.addMedia(std::move(media));
    return added ? added->hMedia() : nullptr;
}

// One cell's scene: the first used frame waiting until the cell's turn (when it has one to wait
// for), then its media. A cell the engine cannot set up (its file gone or unreadable) leaves no
// scene: its place stays empty and the other cells are set up as usual.
int32_t addCollageCell(VEVirualVideo& video, const CollageCell& cell, int64_t start_us, int64_t total_us,
                       const QByteArray& lookup) {
    int32_t rc = 1;
    VEScene* scene = addCollageScene(video, total_us, &rc);
    if (!scene) return rc;
    const int64_t cut_end_us = cell.trimStart_us + cell.trimDuration_us;
    // Only a video whose turn comes later has a start above 0; cellStartsUs gives 0 to pictures
    // and to simultaneous play.
    if (start_us > 0) {
        void* still = addCollageMedia(*scene, cell.path);
        // The waiting frame is a 1 µs cut of the source stretched over the wait, with factor 0.
        // For a start at 4 s and a trim from 1 s, source time 1,000,000 to 1,000,001 µs fills 0 to
        // 4 s.
        rc = still ? placeMedia(still, cell, 0, start_us, cell.trimStart_us, cell.trimStart_us + 1, 0.0f, lookup) : -3;
    }
    // rc is still 1 when no waiting frame was needed; if that frame failed, the main media is not
    // tried.
    if (accepted(rc)) {
        void* media = addCollageMedia(*scene, cell.path);
        // The slot runs to the end of the collage whatever the trim length. A video starting at 4
        // s in a 9 s collage, trimmed to 5 s from 1 s, takes 4 to 9 s and plays source 1 to 6 s. A
        // picture takes the whole line from 0, with no cut and factor 0.
        rc = media ? placeMedia(media, cell, cell.isVideo ? start_us : 0, total_us, cell.isVideo ? cell.trimStart_us : 0,
                                cell.isVideo ? cut_end_us : 0, cell.isVideo ? cell.volume : 0.0f, lookup)
                   : -3;
    }
    if (!accepted(rc)) {
        qWarning() << "collage cell left empty:" << cell.path << rc;
        // Removes the waiting frame along with the main media, so a cell is never left with only
        // one of them.
        video.removeScene(scene);
    }
    return rc;
}

// The border picture over the whole frame.
int32_t addCollageBorder(VEVirualVideo& video, const QString& path, int64_t end_us) {
    int32_t rc = 1;
    VEScene* scene = addCollageScene(video, end_us, &rc);
    if (!scene) return rc;
    // No look-up table is passed on here, which keeps the border's own colours.
    void* border = addCollageMedia(*scene, path);
    if (!border) rc = -3;
    else if (accepted(rc = rdVESetMediaFactor(border, 0.0f)) && accepted(rc = rdVESetMediaDisplayMode(border, 3)))
        rc = rdVESetMediaShowRect(border, SLIDE_RECT{0, 0, 1, 1});
    if (!accepted(rc)) {
        qWarning() << "collage border left out:" << path << rc;
        video.removeScene(scene);
    }
    return rc;
}

int32_t addCollageMusic(VEVirualVideo& video, const CollageMusic& music, int64_t total_us) {
    auto track = std::make_unique<VEAudio>(music.path);
    track->sourceStart_us = music.sourceStart_us;
    // An end of 0 stands for the end of the file. A start of 10 s with a length of 20 s gives 30
    // s; a length of 0 gives 0, not 10 s.
    track->sourceEnd_us = music.sourceDuration_us > 0 ? music.sourceStart_us + music.sourceDuration_us : 0;
    track->timelineStart_us = 0;
    track->timelineEnd_us = total_us;
    track->audioFactor = music.volume;
    if (video.addAudio(std::move(track))) return 1;
    qWarning() << "collage music left out:" << music.path;
    return -3;
}

}  // namespace

int32_t fillCollage(VEVirualVideo& video, const CollageSpec& spec) {
    const int64_t total_us = collageLengthUs(spec);
    // The border needs a length even when no cell holds media, so it falls back to the fixed one.
    const int64_t scene_end_us = total_us > 0 ? total_us : kEmptyCollageLength_us;
    const std::vector<int64_t> starts = cellStartsUs(spec);
    const QByteArray lookup = spec.lookupPath.toUtf8();
    // Whatever one part cannot be set up, the others still are (a preview shows every cell it
    // can); the first failure is what the caller hears, so an export still refuses.
    int32_t first_failure = 1;
    // Later failures do not replace the first: results of 1, -3 and -7 leave -3.
    const auto keep = [&first_failure](int32_t rc) {
        if (accepted(first_failure) && !accepted(rc)) first_failure = rc;
    };
    if (total_us > 0) {
        for (size_t i = 0; i < spec.cells.size(); ++i)
            if (spec.cells[i].holdsMedia()) keep(addCollageCell(video, spec.cells[i], starts[i], total_us, lookup));
    }
    if (!spec.borderPath.isEmpty()) keep(addCollageBorder(video, spec.borderPath, scene_end_us));
    if (spec.music && !spec.music->path.isEmpty() && total_us > 0) keep(addCollageMusic(video, *spec.music, total_us));
    return first_failure;
}

}  // namespace kestrel::session
