/*
 * Finds which moment of a video watermark's file belongs to a moment of the main video, and
 * fetches the picture there. The mark becomes the same kind of record the engine gets, the
 * engine's timing code maps t_us through it, and the result selects the picture.
 */
#include "session/preview/video_watermark_picture.h"

#include <memory>
#include <optional>
#include <string>

#include "engine/core/input/media_input.h"
#include "engine/core/timing/video_layer_time.h"
#include "session/edit/watermark_records.h"
#include "session/media/first_frame.h"

namespace kestrel::session {

std::optional<int64_t> videoWatermarkFileTimeUs(const kestrel::model::WaterParam& mark, int64_t t_us) {
    // The times as the preview and the export are handed them (the frame size plays no part).
    const std::optional<VideoWatermarkRecord> record = makeVideoWatermarkRecord(mark, 1, 1);
    if (!record) return std::nullopt;
    const std::unique_ptr<engine::MediaInput> file = engine::MediaInput::open(std::string(record->path));
    if (!file) return std::nullopt;
    const engine::VideoLayerTime time =
        engine::videoLayerTime(*file, record->start_us, record->end_us, record->file_start_us, record->file_end_us);
    return engine::layerFileTimeUs(time, t_us);
}

QImage videoWatermarkPictureAt(const kestrel::model::WaterParam& mark, int64_t t_us) {
    const std::optional<int64_t> file_us = videoWatermarkFileTimeUs(mark, t_us);
    // No file time means no picture: the null image tells the caller to draw nothing.
    return file_us ? waterImageAt(mark.waterImagePath, *file_us) : QImage();
}

}  // namespace kestrel::session
