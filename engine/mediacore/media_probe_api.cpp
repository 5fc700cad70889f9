// The probe half of the C interface.
#include "engine/core/input/source_coding.h"
#include "engine/core/timing/range_edges.h"
#include "engine/mediacore/handle_registry.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/snapshot.h"
#include "engine/mediacore/stream_records.h"

#include <mutex>

namespace kestrel::mediacore {
namespace {

// Probe handles are used from the main thread, but a lock keeps two callers of one handle apart.
struct OpenedMedia {
    // Not null once registered, as MediaOpen hands out no handle without an input; the other calls
    // rely on this and dereference it unchecked.
    std::unique_ptr<engine::MediaInput> input;
    std::mutex mutex;
    // Negative means not read yet.
    int64_t length_us = -1;  // read once (engine::shownLengthUs)
};

HandleRegistry<OpenedMedia>& openedMedia() {
    static HandleRegistry<OpenedMedia> registry;
    return registry;
}

}  // namespace
}  // namespace kestrel::mediacore

using namespace kestrel;
using kestrel::mediacore::openedMedia;
using kestrel::mediacore::OpenedMedia;

extern "C" {

void* MediaOpen(const char* path) {
    if (!path) return nullptr;
    auto media = std::make_shared<OpenedMedia>();
    media->input = engine::MediaInput::open(path);
    // A file that can't be opened gets no handle, so nothing is left to close.
    if (!media->input) return nullptr;
    return openedMedia().add(std::move(media));
}

int32_t MediaGetInfo(void* handle, MediaAudioInfo* audio, MediaVideoInfo* video) {
    // The shared owner keeps the media alive if another thread closes the handle meanwhile. Being
    // declared before the lock, it also outlives it.
    std::shared_ptr<OpenedMedia> media = openedMedia().find(handle);
    if (!media) return -1;
    std::lock_guard lock(media->mutex);
    const engine::MediaInput& input = *media->input;
    if (audio) {
        // A negative index means there is no such stream. The record is then reset to its defaults
        // and the call still returns 1, so callers must look at the record to tell.
        if (input.bestAudioStream() >= 0) mediacore::fillAudioInfo(input, input.bestAudioStream(), audio);
        else *audio = MediaAudioInfo{};
    }
    if (video) {
        if (input.bestVideoStream() >= 0) mediacore::fillVideoInfo(input, input.bestVideoStream(), video);
        else *video = MediaVideoInfo{};
    }
    return 1;
}

int64_t MediaGetDuration(void* handle) {
    std::shared_ptr<OpenedMedia> media = openedMedia().find(handle);
    if (!media) return -1;
    std::lock_guard lock(media->mutex);
    // Later calls return the stored length without asking the input again.
    if (media->length_us < 0) media->length_us = engine::shownLengthUs(*media->input);
    return media->length_us;
}

int64_t MediaGetVideoBitRate(void* handle) {
    std::shared_ptr<OpenedMedia> media = openedMedia().find(handle);
    // 0 here, not -1: a bad handle reads the same as an unknown rate.
    if (!media) return 0;
    std::lock_guard lock(media->mutex);
    const int video = media->input->bestVideoStream();
    // Not stored, unlike the duration, so each call works it out again with the media locked.
    return video >= 0 ? engine::describeCoding(*media->input, video).bit_rate : 0;
}

// The last parameter, flags in the header, is unnamed because it is ignored.
int32_t MediaSnapshot(void* handle, int64_t time_us, int32_t width, int32_t height, uint8_t* buffer, int32_t) {
    std::shared_ptr<OpenedMedia> media = openedMedia().find(handle);
    if (!media) return -1;
    std::lock_guard lock(media->mutex);
    return engine::toInt(mediacore::snapshotBGRA(*media->input, time_us, width, height, buffer));
}

// Removes the registry's entry; a call still running on another thread holds its own owner and can
// finish. A second close of the same handle returns -1.
int32_t MediaClose(void* handle) { return openedMedia().remove(handle) ? 1 : -1; }

}  // extern "C"
