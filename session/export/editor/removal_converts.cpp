#include "session/export/editor/removal_converts.h"

#include "engine/mediacore/media_core.h"
#include "session/edit/music_mix.h"
#include "session/export/upright_convert.h"
#include "session/jobs/engine_outcome.h"

namespace kestrel::session {
namespace {

// Floating-point samples: the part's sound as decoded, with no rounding before it is coded once.
constexpr const char* kUncompressedSound = "pcm_f32le";

ConvertSetup refused(int32_t code) { return ConvertSetup{false, code, QString()}; }

// The codec and rate (kbit/s) of the sound the export takes from the source. The stream list
// gives bits a second, the source's record kbit/s.
std::pair<QString, int32_t> sourceSound(const EditState& state, const kestrel::model::SimpleData& source) {
    for (const kestrel::model::AudioStreamInfo& info : source.audioStreamInfos)
        if (info.index == state.audioStreamIndex) return {info.codec, info.bitrate / 1000};
    if (!source.audioStreamInfos.isEmpty() && state.audioStreamIndex < 0)
        return {source.audioStreamInfos.first().codec, source.audioStreamInfos.first().bitrate / 1000};
    return {source.sourceData.a_codec, source.sourceData.a_bitrate};
}

}  // namespace

ConvertSetup configureKeptPart(void* job, const EditState& state, const kestrel::model::SimpleData& source,
                               const OutputChoice& choice, const SourceCut& cut) {
    EditState part = state;
    part.music.clear();  // laid once over the joined output
    OutputChoice uncompressed = choice;
    uncompressed.acodec = QString::fromLatin1(kUncompressedSound);
    uncompressed.audioKbps = 0;
    return configureConvert(job, part, source, uncompressed, cut);
}

ConvertSetup configureFinish(void* job, const EditState& state, const kestrel::model::SimpleData& source,
                             const OutputChoice& choice, double outputSeconds) {
    int32_t rc = 1;
    // The pictures are the parts' own, already as the output wants them.
    if (!accepted(rc = apiMediaConvertSetVcodec(job, "copy"))) return refused(rc);
    if (!accepted(rc = keepSourceUpright(job))) return refused(rc);
    if (!choice.acodec.isEmpty()) {
        if (!accepted(rc = apiMediaConvertSetAcodec(job, choice.acodec.toUtf8().constData()))) return refused(rc);
    } else {
        const auto [codec, kbps] = sourceSound(state, source);
        if (!codec.isEmpty() &&
            !accepted(rc = apiMediaConvertSetSourceSoundCodec(job, codec.toUtf8().constData(), std::max(0, kbps))))
            return refused(rc);
    }
    if (choice.audioKbps > 0 && !accepted(rc = apiMediaConvertSetAudioBitrate(job, choice.audioKbps))) return refused(rc);
    if ((choice.channels != 0 || choice.sampleRate != 0) &&
        !accepted(rc = apiMediaConvertSetAudioEncodeContext(job, choice.channels, choice.sampleRate)))
        return refused(rc);
    // The joined file is the output's time line: the music sounds where its items are placed.
    const OutputSpan whole{0.0, outputSeconds, 1.0, 0.0};
    if (!accepted(addDubbingMusic(job, state.music, false, whole)))
        return ConvertSetup{false, 0, QStringLiteral("showmessageTime7")};
    return ConvertSetup{};
}

}  // namespace kestrel::session
