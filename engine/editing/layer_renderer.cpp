#include "engine/editing/layer_renderer.h"

#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/input/shown_matrix.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/timing/range_edges.h"
#include "engine/editing/field_pictures.h"

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <algorithm>

namespace kestrel::editing {

namespace {
// Further than this ahead a seek is cheaper than decoding everything in between.
constexpr int64_t kMaxForwardDecodeUs = 2'000'000;
}  // namespace

std::unique_ptr<LayerRenderer> LayerRenderer::open(const std::string& path, std::string* error, engine::DecoderThreads threads,
                                                   AVRational shown_rate) {
    std::unique_ptr<LayerRenderer> layer(new LayerRenderer());
    layer->input_ = engine::MediaInput::open(path, error);
    if (!layer->input_) return nullptr;
    int stream = layer->input_->bestVideoStream();
    if (stream < 0) {
        if (error) *error = "no picture in " + path;
        return nullptr;
    }
    layer->still_ = layer->input_->isStillPicture();
    // Every photo of the editing engine (a picture layer, the GIF maker's photos, a retouched
    // photo, a snapshot) is read here: one whose picture data cannot be decoded whole gives
    // no picture, and the export that shows it fails instead of writing what the decoder guessed.
    const engine::DamagedPictures damaged = layer->still_ ? engine::DamagedPictures::Refused : engine::DamagedPictures::Shown;
    std::unique_ptr<engine::FrameReader> reader =
        engine::FrameReader::open(*layer->input_, stream, error, engine::PictureBuffers::FfmpegPools, threads, damaged);
    if (!reader) return nullptr;
    // Every picture drawn here is scaled, composed or taken as a still: an interlaced source's
    // fields are made into whole pictures first, one a field where the output shows each.
    const bool whole = !layer->still_ && engine::WholePictureReader::madeWhole(*layer->input_, stream);
    const bool a_field = whole && composedOneAField(engine::describePictureCoding(*layer->input_, stream), shown_rate);
    layer->reader_ = std::make_unique<engine::WholePictureReader>(std::move(reader), whole, a_field);
    const AVCodecParameters* par = layer->input_->stream(stream)->codecpar;
    layer->source_ = engine::describeSource(*layer->input_, stream);
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(par->format));
    layer->opaque_ = format && !(format->flags & AV_PIX_FMT_FLAG_ALPHA) && !(format->flags & AV_PIX_FMT_FLAG_PAL);
    engine::VideoSourceParams colours;
    colours.pixel_format = par->format;
    engine::takeStreamColours(par, &colours);
    // A stream that states none is read as a player reads it (takeStreamColours).
    const int space = engine::shownSource(colours, engine::VideoSettings{}).color_space;
    layer->matrix_ = space == AVCOL_SPC_UNSPECIFIED || space < 0 ? AVCOL_SPC_SMPTE170M : space;
    return layer;
}

bool LayerRenderer::holdsUnreadablePicture(const std::string& path) {
    std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(path);
    if (!input) return true;  // it was a media when added to the scene
    return input->bestVideoStream() >= 0;
}

bool LayerRenderer::decodedAt(int64_t source_us) {
    if (still_) source_us = 0;
    bool have = current_->buf[0] != nullptr;
    if (have && still_) return true;
    // Forward, the distance counts from the picture read ahead: a held picture lasts as long as
    // the source holds it and the one after it is due only at its own time; after a stretch that
    // decodes to nothing (a damaged group) the next picture is already read, and a seek would show
    // it before its time.
    const int64_t read_to_us = pending_->buf[0] ? std::max(current_us_, pending_us_) : current_us_;
    bool jump = !have || source_us < current_us_ || source_us > read_to_us + kMaxForwardDecodeUs;
    if (jump) {
        av_frame_unref(pending_.get());
        ended_ = false;
        // A still is read from the start: seeking a JPEG's demuxer loses its only picture.
        if (!still_ && !reader_->seekUs(source_us) && have) return true;
        engine::FramePtr frame = engine::makeFrame();
        if (const int rc = reader_->next(frame.get()); rc != 1) {
            met_early_end_ = met_early_end_ || rc == engine::MediaInput::kEndsEarly;
            return have;
        }
        av_frame_unref(current_.get());
        av_frame_move_ref(current_.get(), frame.get());
        current_us_ = reader_->frameTimeUs(current_.get());
        if (current_us_ > source_us) current_us_ = source_us;  // the first frame stands for earlier times
    }
    while (!ended_) {
        if (!pending_->buf[0]) {
            if (const int rc = reader_->next(pending_.get()); rc != 1) {
                met_early_end_ = met_early_end_ || rc == engine::MediaInput::kEndsEarly;
                ended_ = true;
                break;
            }
            pending_us_ = reader_->frameTimeUs(pending_.get());
        }
        // Stamps are rounded (to the millisecond in some containers, down onto the range's
        // picture grid in range_edges.h): a picture stamped within the slack after the time
        // asked is the one shown then.
        if (pending_us_ > source_us + engine::kRangeEdgeSlackUs) break;
        av_frame_unref(current_.get());
        av_frame_move_ref(current_.get(), pending_.get());
        current_us_ = pending_us_;
    }
    decoded_any_ = decoded_any_ || current_->buf[0] != nullptr;
    return current_->buf[0] != nullptr;
}

bool LayerRenderer::convert(const LayerShape& shape) {
    const AVFrame* src = current_.get();
    bool rebuild = !graph_ || !(graph_shape_ == shape) || graph_w_ != src->width || graph_h_ != src->height ||
                   graph_format_ != src->format;
    if (rebuild) {
        engine::VideoSourceParams params;
        params.width = src->width;
        params.height = src->height;
        params.pixel_format = src->format;
        params.time_base = AVRational{1, 1000000};
        // The probe's pixel shape, not the frame's: a container's aspect overrides the stream's.
        params.sample_aspect = source_.sample_aspect;
        // The stream's colours: an HDR picture is shown as SDR (sdr_from_hdr.h) in every
        // preview and output of the editing engine, whatever a frame lost of them on the way.
        const AVCodecContext* decoder = reader_->reader().decoder().context();
        params.color_space = engine::matrixAsShown(decoder->colorspace, decoder->pix_fmt, decoder->color_trc,
                                                   decoder->width, decoder->height);
        params.color_range = decoder->color_range;
        params.color_primaries = decoder->color_primaries;
        params.color_trc = decoder->color_trc;
        engine::VideoSettings settings;
        settings.square_pixels = true;
        settings.rotation_deg = shape.rotation_deg;
        settings.hflip = shape.hflip;
        settings.vflip = shape.vflip;
        settings.crop = shape.crop;
        settings.out_width = shape.out_width;
        settings.out_height = shape.out_height;
        settings.output_pixel_format = shape.pixel_format;
        settings.exact_rgb = shape.exact_rgb;
        settings.sdr_by_table = shape.sdr_by_table;
        if (!shape.lookup_chain.empty()) settings.effect_chains.push_back(shape.lookup_chain);
        graph_ = engine::FilterGraph::buildVideo(params, settings);
        if (!graph_) return false;
        graph_shape_ = shape;
        graph_w_ = src->width;
        graph_h_ = src->height;
        graph_format_ = src->format;
    }
    engine::FramePtr input = engine::makeFrame();
    if (av_frame_ref(input.get(), src) < 0) return false;
    input->pts = current_us_ == INT64_MIN ? 0 : current_us_;
    if (graph_->push(input.get()) < 0) return false;
    av_frame_unref(converted_.get());
    if (graph_->pull(converted_.get()) < 0) {
        graph_.reset();  // a graph that holds frames back is of no use here
        return false;
    }
    return true;
}

const AVFrame* LayerRenderer::pictureAt(int64_t source_us, const LayerShape& shape) {
    if (shape.out_width <= 0 || shape.out_height <= 0) return nullptr;
    if (!decodedAt(source_us)) return nullptr;
    if (converted_->buf[0] && converted_us_ == current_us_ && converted_shape_ == shape) return converted_.get();
    if (!convert(shape)) return nullptr;
    converted_us_ = current_us_;
    converted_shape_ = shape;
    return converted_.get();
}

}  // namespace kestrel::editing
