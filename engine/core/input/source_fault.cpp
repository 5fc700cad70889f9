/*
 * Opens a file and tries the least that shows it can be used, stopping at the first failure:
 * opening, completeness, then one decoded picture or, without video, the sound. The set-up test
 * stands apart and opens a decoder from the stream's parameters alone, reading no packets.
 */
#include "engine/core/input/source_fault.h"

#include "engine/core/input/decodable_sound.h"
#include "engine/core/input/frame_reader.h"
#include "engine/core/input/media_input.h"
#include "engine/core/ff_handles.h"

namespace kestrel::engine {

ResultCode sourceFault(const std::string& path) {
    std::unique_ptr<MediaInput> input = MediaInput::open(path);
    if (!input) return ResultCode::OpenFailed;
    if (input->endsEarly()) return ResultCode::SourceCutShort;
    const int video = input->bestVideoStream();
    // Sound counts only where there is no video stream: a file whose first picture fails is
    // DecodeFailed even if its sound would decode.
    if (video < 0) {
        const int audio = input->bestAudioStream();
        return audio >= 0 && soundDecodes(*input, audio) ? ResultCode::Ok : ResultCode::DecodeFailed;
    }
    std::unique_ptr<FrameReader> reader =
        FrameReader::open(*input, video, nullptr, PictureBuffers::FfmpegPools, DecoderThreads::One);
    if (!reader) return ResultCode::DecodeFailed;
    FramePtr frame = makeFrame();
    return reader->next(frame.get()) == 1 ? ResultCode::Ok : ResultCode::DecodeFailed;
}

bool decoderRefusesSetUp(const AVStream* stream) {
    if (!stream) return false;
    // A decoder FFmpeg keeps experimental is refused as not there.
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL)) return false;
    CodecContextPtr context(avcodec_alloc_context3(codec));
    // False here means no verdict, as only a refusal by avcodec_open2 counts.
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) return false;
    context->thread_count = 1;
    return avcodec_open2(context.get(), codec, nullptr) < 0;
}

}  // namespace kestrel::engine
