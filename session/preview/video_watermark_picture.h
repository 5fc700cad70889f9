#pragma once
// What the editor's placement overlay draws for a video watermark while the preview is paused:
// the watermark's picture that the preview player and the export lay over the video at the
// time of the picture on screen (engine/core/timing/video_layer_time.h decides which one).
#include <QImage>
#include <cstdint>
#include <optional>

#include "model/water_param.h"

namespace kestrel::session {

// The time on the watermark file's own time line whose picture shows at t_us of the video;
// nothing where it shows none (outside its time, past its range) or its file cannot be read.
std::optional<int64_t> videoWatermarkFileTimeUs(const kestrel::model::WaterParam& mark, int64_t t_us);

// That picture 180 pixels high with its shape kept (as getWaterImageWithPath draws the first
// one); a null image where the watermark shows none at t_us of the video (outside its time,
// past its range) or its file cannot be read.
QImage videoWatermarkPictureAt(const kestrel::model::WaterParam& mark, int64_t t_us);

}  // namespace kestrel::session
