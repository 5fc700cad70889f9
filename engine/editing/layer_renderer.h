#pragma once
// Pictures of one media file for the compositor: decodes forward while time advances, seeks
// when it jumps, and turns, mirrors, clips and scales each picture through the core's
// filter-graph builder into BGRA (or the YUV an export composes in).
#include "engine/core/graph/filter_graph.h"
#include "engine/core/graph/whole_picture_reader.h"
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_shape.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel::editing {

// How one picture is to be drawn; equal values reuse the built graph.
struct LayerShape {
    int rotation_deg = 0;     // clockwise, already including the file's own rotation
    bool hflip = false, vflip = false;  // after the turn, including the file's own mirror
    engine::CropMargins crop;
    int out_width = 0, out_height = 0;
    std::string lookup_chain;  // colour look-up filter text; empty: none
    int pixel_format = AV_PIX_FMT_BGRA;  // of the picture made
    bool exact_rgb = false;              // see VideoSettings::exact_rgb
    bool sdr_by_table = false;           // see VideoSettings::sdr_by_table
    bool operator==(const LayerShape& o) const {
        return pixel_format == o.pixel_format && exact_rgb == o.exact_rgb && sdr_by_table == o.sdr_by_table && lookup_chain == o.lookup_chain && rotation_deg == o.rotation_deg && hflip == o.hflip && vflip == o.vflip && crop.left == o.crop.left &&
               crop.top == o.crop.top && crop.right == o.crop.right && crop.bottom == o.crop.bottom &&
               out_width == o.out_width && out_height == o.out_height;
    }
};

class LayerRenderer {
public:
    // Null when the file holds no picture.
    // A renderer that shows single pictures (a snapshot) opens its decoder with one thread.
    // shown_rate: the rate the pictures are shown at; where it has a tick for each field of an
    // interlaced source, its pictures are made whole one a field (field_pictures.h).
    static std::unique_ptr<LayerRenderer> open(const std::string& path, std::string* error = nullptr,
                                               engine::DecoderThreads threads = engine::DecoderThreads::PerCore,
                                               AVRational shown_rate = AVRational{0, 1});
    // Whether a file that open() refused holds a picture stream that could not be read (no
    // decoder for it, a damaged set-up), rather than none at all.
    static bool holdsUnreadablePicture(const std::string& path);

    // Picture size in square pixels before the file's own turn, the turn (display rotation or
    // EXIF orientation) and whether the file is mirrored before it: what a player shows.
    int width() const { return source_.squareWidth(); }
    int height() const { return source_.squareHeight(); }
    int fileRotationDeg() const { return source_.rotation_deg; }
    bool fileMirrored() const { return source_.mirrored; }
    // The file's pictures cover everything they are drawn over (no alpha channel).
    bool opaque() const { return opaque_; }
    int64_t durationUs() const { return input_->durationUs(); }
    // The matrix (AVColorSpace) its YUV pictures are in as shown (BT.709 for HDR shown as SDR).
    int matrix() const { return matrix_; }

    // The BGRA picture shown at source_us in that shape; null when none can be made.
    const AVFrame* pictureAt(int64_t source_us, const LayerShape& shape);
    // False until a picture of the file has been decoded: a file whose every picture is damaged
    // never gets there.
    bool decodedAny() const { return decoded_any_; }
    // Whether reading met the cut of a file that ends before its index does: what would be
    // shown from there on is not in the file.
    bool metEarlyEnd() const { return met_early_end_; }

private:
    LayerRenderer() = default;
    bool decodedAt(int64_t source_us);
    bool convert(const LayerShape& shape);

    std::unique_ptr<engine::MediaInput> input_;
    std::unique_ptr<engine::WholePictureReader> reader_;
    engine::SourceShape source_;
    bool still_ = false;
    bool opaque_ = false;
    int matrix_ = AVCOL_SPC_SMPTE170M;

    engine::FramePtr current_ = engine::makeFrame();    // decoded picture now shown
    int64_t current_us_ = INT64_MIN;
    engine::FramePtr pending_ = engine::makeFrame();    // decoded, not yet due
    int64_t pending_us_ = INT64_MIN;
    bool ended_ = false;
    bool decoded_any_ = false;
    bool met_early_end_ = false;

    std::unique_ptr<engine::FilterGraph> graph_;
    LayerShape graph_shape_;
    int graph_w_ = 0, graph_h_ = 0, graph_format_ = -1;
    engine::FramePtr converted_ = engine::makeFrame();
    int64_t converted_us_ = INT64_MIN;
    LayerShape converted_shape_;
};

}  // namespace kestrel::editing
