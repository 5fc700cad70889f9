#include "engine/core/input/source_fault.h"

#include "engine/core/input/decodable_sound.h"
#include "engine/core/input/frame_reader.h"
#include "engine/core/input/media_input.h"

namespace kestrel::engine {

ResultCode sourceFault(const std::string& path) {
    std::unique_ptr<MediaInput> input = MediaInput::open(path);
    if (!input) return ResultCode::OpenFailed;
    if (input->endsEarly()) return ResultCode::SourceCutShort;
    const int video = input->bestVideoStream();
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

}  // namespace kestrel::engine
