#include "engine/core/input/decodable_sound.h"

#include "engine/core/input/stream_decoder.h"

namespace kestrel::engine {

bool soundDecodes(MediaInput& input, int stream_index) {
    // Far more than a decoder takes before its first sound (an MP3 reservoir, AAC's priming),
    // and few enough to read in a blink; other streams' packets between them are passed over.
    constexpr int kMostPackets = 64, kMostRead = 4096;
    const AVStream* stream = input.stream(stream_index);
    if (!stream || stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) return false;
    const std::unique_ptr<StreamDecoder> decoder =
        StreamDecoder::open(stream, nullptr, PictureBuffers::FfmpegPools, DecoderThreads::One);
    if (!decoder || !input.seekUs(0)) return false;
    PacketPtr packet = makePacket();
    FramePtr frame = makeFrame();
    bool decoded = false;
    int sent = 0;
    for (int read = 0; !decoded && sent < kMostPackets && read < kMostRead && input.readPacket(packet.get()) >= 0; ++read) {
        if (packet->stream_index == stream_index) {
            ++sent;
            if (decoder->send(packet.get()) >= 0) decoded = decoder->receive(frame.get()) == 0;
        }
        av_packet_unref(packet.get());
    }
    if (!decoded && sent > 0 && decoder->send(nullptr) >= 0) decoded = decoder->receive(frame.get()) == 0;
    input.seekUs(0);
    return decoded;
}

}  // namespace kestrel::engine
