/*
 * Makes still pictures for the folder service, either by opening a video, checking its size and
 * asking the engine for one scaled snapshot, or by decoding the cover bytes a file carries. The
 * service reaches these functions only through the two lambdas, so installMediaThumbnails() has to
 * run before it can use them.
 */
#include "session/media/media_thumbnails.h"

#include "engine/core/input/cover_picture.h"
#include "engine/mediacore/media_core.h"
#include "services/folders.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {
namespace {

// Closing in the destructor covers the early returns in firstVideoFrame; copying is barred because
// two holders would close one handle twice.
struct MediaHandle {
    void* h;
    explicit MediaHandle(const QString& path) : h(MediaOpen(path.toUtf8().constData())) {}
    ~MediaHandle() {
        if (h) MediaClose(h);
    }
    MediaHandle(const MediaHandle&) = delete;
    MediaHandle& operator=(const MediaHandle&) = delete;
};

}  // namespace

QImage firstVideoFrame(const QString& path, int max_side) {
    MediaHandle media(path);
    if (!media.h) return {};
    MediaVideoInfo video{};
    if (MediaGetInfo(media.h, nullptr, &video) < 0 || video.exist == 0 || video.width <= 0 || video.height <= 0)
        return {};
    // Capped at 1.0 so small videos are not enlarged: 1920x1080 with max_side 900 gives 0.46875
    // and a 900x506 image, while 640x360 keeps its size.
    const double scale = std::min(1.0, double(max_side) / double(std::max(video.width, video.height)));
    // The floor of 1 keeps the short side of a very thin picture from rounding to 0.
    const int width = std::max(1, int(std::lround(video.width * scale)));
    const int height = std::max(1, int(std::lround(video.height * scale)));
    // BGRA rows without padding are exactly what a premultiplied ARGB32 image holds.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (MediaSnapshot(media.h, 0, width, height, image.bits(), 0) < 1) return {};
    return image;
}

QImage audioArtwork(const QString& path) {
    const std::vector<uint8_t> bytes = engine::coverPictureBytes(path.toStdString());
    if (bytes.empty()) return {};
    return QImage::fromData(bytes.data(), int(bytes.size()));
}

void installMediaThumbnails() {
    services::FileManager& files = services::FileManager::sharedManager();
    files.setVideoFrameGrabber([](const QString& path) { return firstVideoFrame(path); });
    files.setAudioArtworkGrabber([](const QString& path) { return audioArtwork(path); });
}

}  // namespace kestrel::session
