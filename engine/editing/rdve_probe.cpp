// The light probe and the snapshot reader.
#include "engine/core/input/media_input.h"
#include "engine/core/input/source_coding.h"
#include "engine/core/output/output_file.h"
#include "engine/core/input/source_shape.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/editing/handle_registry.h"
#include "engine/editing/compositor.h"
#include "engine/editing/field_pictures.h"
#include "engine/editing/layer_renderer.h"
#include "engine/editing/rdve.h"
#include "engine/editing/rdve_result.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

using namespace kestrel::editing;
using kestrel::engine::ResultCode;
namespace engine = kestrel::engine;

namespace {

// One open reader. It is held by shared_ptr, and whoever uses the renderer takes the mutex first,
// as a renderer is not used by two reads at once.
struct Snapshot {
    std::mutex mutex;   // the picture-sequence export reads from a worker queue
    std::unique_ptr<LayerRenderer> renderer;
};

// Snapshot handles have a registry of their own, apart from the one for videos, scenes and media.
// Its find returns a shared owner.
SharedHandles<Snapshot>& snapshots() {
    static SharedHandles<Snapshot> handles;
    return handles;
}

// Picture shape for a snapshot: display orientation, scaled to the asked size.
LayerShape snapshotShape(const LayerRenderer& r, int width, int height) {
    LayerShape shape;
    shape.rotation_deg = r.fileRotationDeg();
    if (r.fileMirrored()) mirrorBeforeTurn(shape.rotation_deg, &shape.hflip, &shape.vflip);
    // A quarter turn exchanges the sides: a file stored as 1920 by 1080 with a rotation of 90
    // gives 1080 by 1920 when no size is asked for.
    bool swap = shape.rotation_deg == 90 || shape.rotation_deg == 270;
    // Each side falls back by itself, so asking only for a width of 320 leaves the height at the
    // picture's own.
    shape.out_width = width > 0 ? width : (swap ? r.height() : r.width());
    shape.out_height = height > 0 ? height : (swap ? r.width() : r.height());
    return shape;
}

// Converts one BGRA picture to RGBA, encodes it as PNG in memory and writes it to a temporary
// file. Only when writing and closing have both succeeded is the file committed under the asked
// path.
int32_t writePng(const AVFrame* picture, const char* path) {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) return result(ResultCode::EncoderMissing);
    engine::VideoEncodeParams params;
    params.codec = codec;
    params.width = picture->width;
    params.height = picture->height;
    params.pixel_format = AV_PIX_FMT_RGBA;
    // A still has no timing, but the encoder parameters carry a time base and a rate, so one that
    // fits pts 0 is given.
    params.time_base = AVRational{1, 25};
    params.frame_rate = AVRational{25, 1};
    auto encoder = engine::StreamEncoder::openVideo(params);
    if (!encoder) return result(ResultCode::EncoderMissing);
    engine::FramePtr rgba = engine::makeFrame();
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = picture->width;
    rgba->height = picture->height;
    if (av_frame_get_buffer(rgba.get(), 0) < 0) return result(ResultCode::EncodeFailed);
    for (int y = 0; y < picture->height; ++y) {
        // Rows are reached through linesize because either frame may pad its rows, and the two
        // paddings can differ.
        const uint8_t* s = picture->data[0] + static_cast<size_t>(y) * picture->linesize[0];
        uint8_t* d = rgba->data[0] + static_cast<size_t>(y) * rgba->linesize[0];
        // Swaps the first and third byte of each pixel: B, G, R, A of 10, 20, 30, 255 becomes 30,
        // 20, 10, 255.
        for (int x = 0; x < picture->width; ++x, s += 4, d += 4) d[0] = s[2], d[1] = s[1], d[2] = s[0], d[3] = s[3];
    }
    rgba->pts = 0;
    engine::PacketPtr packet = engine::makePacket();
    // The null frame tells the encoder that no more pictures follow, so it hands out the packet
    // instead of waiting for further input.
    if (encoder->send(rgba.get()) < 0 || encoder->send(nullptr) < 0 || encoder->receive(packet.get()) < 0)
        return result(ResultCode::EncodeFailed);
    engine::OutputFile file;
    if (ResultCode rc = file.prepare(path); rc != ResultCode::Ok) return result(rc);
    FILE* out = std::fopen(file.temporaryPath().c_str(), "wb");
    if (!out) return result(ResultCode::WriteFailed);
    bool written = std::fwrite(packet->data, 1, packet->size, out) == static_cast<size_t>(packet->size);
    // errno is saved at once, since fclose may overwrite it.
    int write_errno = written ? 0 : errno;
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here first. An
    // earlier write error keeps its own errno.
    if (std::fclose(out) != 0 && written) {
        written = false;
        write_errno = errno;
    }
    if (!written) return result(engine::writeFailure(AVERROR(write_errno)));
    return result(file.commit());
}

}  // namespace

extern "C" {

// The three outputs are optional, and an area whose stream is missing is left untouched, so the
// caller should clear it beforehand. The audio area takes 12 bytes, and the video area must hold
// at least 168, as the last value is 8 bytes at offset 160.
int32_t rdVEGetMediaInfoLite(const char* path, int64_t* duration_us, void* audio_info, void* video_info) {
    if (!path || !*path) return result(ResultCode::BadArgument);
    auto input = engine::MediaInput::open(path);
    if (!input) return result(ResultCode::OpenFailed);
    if (duration_us) *duration_us = input->durationUs();
    int audio = input->bestAudioStream();
    if (audio_info && audio >= 0) {
        // Our own layout of the audio area: sample rate @0, channels @4, bit rate @8 (int32).
        const AVCodecParameters* par = input->stream(audio)->codecpar;
        int32_t values[3] = {par->sample_rate, par->ch_layout.nb_channels, static_cast<int32_t>(par->bit_rate)};
        std::memcpy(audio_info, values, sizeof values);
    }
    int video = input->bestVideoStream();
    if (video_info && video >= 0) {
        const AVStream* st = input->stream(video);
        const engine::SourceShape shape = engine::describeSource(*input, video);
        int32_t width = shape.displayWidth();
        int32_t height = shape.displayHeight();
        // Where the stream states no bit rate, that of the whole file is used, which includes the
        // sound.
        int64_t bit_rate = st->codecpar->bit_rate > 0 ? st->codecpar->bit_rate : input->format()->bit_rate;
        // Capped so that a rate above 2147483647 does not wrap to a negative number.
        int32_t bits = static_cast<int32_t>(std::min<int64_t>(bit_rate, INT32_MAX));
        // An unknown average rate gives 0.0 and avoids dividing by zero; 30000/1001 gives about
        // 29.97.
        double fps = st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0 ? av_q2d(st->avg_frame_rate) : 0.0;
        auto* bytes = static_cast<uint8_t*>(video_info);
        // Values are copied bytewise because the area is an untyped pointer with no promised
        // alignment. Bytes before offset 132 are not written.
        std::memcpy(bytes + 132, &width, 4);
        std::memcpy(bytes + 136, &height, 4);
        std::memcpy(bytes + 140, &bits, 4);
        std::memcpy(bytes + 144, &fps, 8);
        // The rate an export coding the pictures again writes at (source_shape.h).
        const double coding_fps = shape.coding_rate.num > 0 ? av_q2d(shape.coding_rate) : fps;
        std::memcpy(bytes + 152, &coding_fps, 8);
        // The rate that shows every moment of it: an interlaced source's field rate.
        const AVRational moments = momentRate(engine::describePictureCoding(*input, video),
                                              shape.coding_rate.num > 0 ? shape.coding_rate : AVRational{0, 1});
        // The three rates fall back in turn: this one to the coding rate, and that one to the
        // average rate.
        const double moment_fps = moments.num > 0 && moments.den > 0 ? av_q2d(moments) : coding_fps;
        std::memcpy(bytes + 160, &moment_fps, 8);
    }
    return kOk;
}

int64_t rdVEGetVideoBitRate(const char* path) {
    if (!path || !*path) return result(ResultCode::BadArgument);
    auto input = engine::MediaInput::open(path);
    if (!input) return result(ResultCode::OpenFailed);
    const int video = input->bestVideoStream();
    // A file that holds only sound gives 0, not an error.
    if (video < 0) return 0;
    const int64_t bit_rate = engine::describeRates(*input, video).bit_rate;
    // Where nothing tells the pictures' own (a single picture), the file's stands for it.
    return bit_rate > 0 ? bit_rate : std::max<int64_t>(input->format()->bit_rate, 0);
}

void* rdVEMediaSnapshotOpen(const char* path) {
    if (!path || !*path) return nullptr;
    // Each reader decodes with a single thread.
    auto renderer = LayerRenderer::open(path, nullptr, engine::DecoderThreads::One);
    if (!renderer) return nullptr;
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->renderer = std::move(renderer);
    return snapshots().add(std::move(snapshot));
}

int64_t rdVEMediaSnapshotGetDuration(void* handle) {
    auto snapshot = snapshots().find(handle);
    if (!snapshot) return kBadHandle;
    // Taken after the lookup, so waiting for one reader does not block the use of others.
    std::lock_guard lock(snapshot->mutex);
    return snapshot->renderer->durationUs();
}

// Writes rows packed without padding, so the buffer must hold width * height * 4 bytes: 640 by 360
// needs 921600. Both sides must be given, as the caller sized the buffer by them.
int32_t rdVEMediaSnapshotBGRA(void* handle, int32_t kind, int64_t time_us, int32_t width, int32_t height,
                              uint8_t* buffer) {
    auto snapshot = snapshots().find(handle);
    if (!snapshot) return kBadHandle;
    if (!buffer || width <= 0 || height <= 0 || width > 16384 || height > 16384 || time_us < 0)
        return result(ResultCode::BadArgument);
    (void)kind;  // the only kind of buffer there is: BGRA
    // Held until the copy is done, because the picture is a bare pointer obtained from the
    // renderer and another read could replace it.
    std::lock_guard lock(snapshot->mutex);
    const AVFrame* picture = snapshot->renderer->pictureAt(time_us, snapshotShape(*snapshot->renderer, width, height));
    // Past the cut of a file cut short the picture held would stand for ones it does not hold.
    if (snapshot->renderer->metEarlyEnd()) return result(ResultCode::SourceCutShort);
    if (!picture) return result(ResultCode::DecodeFailed);
    // Copied row by row because the picture's linesize may be larger than width * 4. The casts
    // make the offsets size_t, so they do not overflow int.
    for (int y = 0; y < height; ++y)
        std::memcpy(buffer + static_cast<size_t>(y) * width * 4, picture->data[0] + static_cast<size_t>(y) * picture->linesize[0],
                    static_cast<size_t>(width) * 4);
    return kOk;
}

// Here a width or height of 0 is allowed and means the picture's own display size, since the file
// needs no buffer sized in advance.
int32_t rdVEMediaSnapshot(void* handle, int32_t kind, int64_t time_us, int32_t width, int32_t height,
                          const char* png_path) {
    auto snapshot = snapshots().find(handle);
    if (!snapshot) return kBadHandle;
    if (!png_path || !*png_path || width < 0 || height < 0 || time_us < 0) return result(ResultCode::BadArgument);
    (void)kind;
    std::lock_guard lock(snapshot->mutex);
    const AVFrame* picture = snapshot->renderer->pictureAt(time_us, snapshotShape(*snapshot->renderer, width, height));
    // Tested before the null check, so a file cut short gets its own code whether or not a picture
    // came back.
    if (snapshot->renderer->metEarlyEnd()) return result(ResultCode::SourceCutShort);
    if (!picture) return result(ResultCode::DecodeFailed);
    // The lock is still held while the PNG is encoded and written, so the picture stays unchanged
    // and other reads of this snapshot wait.
    return writePng(picture, png_path);
}

int32_t rdVEMediaSnapshotClose(void* handle) {
    // A read in progress keeps its own owner: the reader goes when that read returns.
    return snapshots().remove(handle) ? kOk : kBadHandle;
}

}  // extern "C"
