#include "session/media/upright_photo.h"

#include "engine/editing/rdve.h"
#include "session/jobs/engine_handles.h"
#include "session/media/gif_media_info.h"

#include <algorithm>
#include <cmath>

namespace kestrel::session {

QImage uprightPhoto(const QString& path, int max_side) {
    // The probe's size is the shown one (turned by the orientation), as every preview takes it.
    const GifMediaInfo info = probeGifMedia(path);
    if (!info.ok || max_side <= 0) return {};
    const double scale = std::min(1.0, double(max_side) / double(std::max(info.width, info.height)));
    const int width = std::max(1, int(std::lround(info.width * scale)));
    const int height = std::max(1, int(std::lround(info.height * scale)));
    SnapshotHandle snapshot = openSnapshot(path.toUtf8().constData());
    if (!snapshot) return {};
    QImage image(width, height, QImage::Format_ARGB32);
    // BGRA rows without padding are what a 32-bit ARGB image holds on this byte order.
    if (rdVEMediaSnapshotBGRA(snapshot.get(), 1, 0, width, height, image.bits()) != 1) return {};
    return image;
}

}  // namespace kestrel::session
