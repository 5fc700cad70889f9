/*
 * Carries one EditState to two receivers: a live preview player and a convert job. applyToPreview
 * re-applies only the parts named in a bit mask, while configureConvert sets up the whole state
 * once and returns at the first failure it detects. Both draw on the same helpers for the subtitle
 * record, the effect list, the watermark frame and the music, so a change to a shared rule belongs
 * in the helper, not in one of the two callers.
 */
#include "session/edit/edit_bindings.h"

#include "engine/mediacore/media_core.h"
#include "engine/player/DIVuverIzizud.h"
#include "session/edit/music_mix.h"
#include "session/edit/subtitle_record.h"
#include "session/edit/watermark_drawing.h"
#include "session/export/editor/watermark_export.h"
#include "session/export/upright_convert.h"
#include "session/jobs/engine_outcome.h"
#include "session/preview/draw_text_callback.h"
#include "session/preview/preview_callbacks.h"
#include "session/preview/watermark_preview.h"

namespace kestrel::session {

// A 1920x1080 source turned by one quarter gives 1080x1920. A record without a size gives an empty
// frame, which the preview replaces with the player's own.
QSizeF watermarkFrame(const EditState& state, const kestrel::model::SimpleData& source) {
    int32_t width = 0, height = 0;
    turnedFrameSize(state, source.sourceData.width, source.sourceData.height, &width, &height);
    return QSizeF(width, height);
}

// The pop-up position and the engine's stream index can differ: if the streams carry indexes 1 and
// 2, position 1 gives 2. Without stream records the position itself is used.
int32_t audioStreamIndexFor(const kestrel::model::SimpleData& record, int popUpIndex) {
    if (record.audioStreamInfos.isEmpty()) return popUpIndex;
    if (popUpIndex < 0 || popUpIndex >= record.audioStreamInfos.size()) return -1;  // the default stream
    return record.audioStreamInfos.at(popUpIndex).index;
}

void applyToPreview(kestrel::player::DIVuverIzizud* player, const EditState& state, const kestrel::model::SimpleData& source,
                    unsigned parts, const PreviewContext& context) {
    if (!player) return;
    if (parts & kPreviewPicture) {
        player->SetRotateAngle(previewRotationDegrees(state));
        player->SetHFlip(state.hFlip ? 1 : 0);
        player->SetVFlip(state.vFlip ? 1 : 0);
    }
    if (parts & kPreviewColour) {
        player->SetBCS(state.brightness, state.contrast, state.saturation);
        // The effects are added one by one, so the old ones are cleared first; otherwise each call
        // would stack the list again.
        player->ClearImageEffect();
        for (int32_t id : state.effectsToApply()) player->AddImageEffect(id);
    }
    // A speed of 0 or less counts as normal speed, the same rule as in configureConvert. Changing
    // the speed also re-adds checked music below.
    if (parts & kPreviewSpeed) player->SetSpeed(state.speed > 0 ? state.speed : 1.0);
    if (parts & kPreviewSound) {
        if (state.audioStreamIndex >= 0) player->SetAudioIndex(state.audioStreamIndex);
        player->SetVolume(state.previewVolume);
        player->SetMainAudioVolume(state.originalVolume);
        player->DisableMainAudio(state.removeOriginalSound);
    }
    if (parts & kPreviewSubtitle) {
        // An empty path gives the record that removes the subtitle.
        if (const std::optional<SubtitleRecord> record = makeSubtitleRecord(state.subtitle)) player->SetSubtitle(*record);
    }
    if (parts & kPreviewWatermarks) {
        // Both callbacks are set before the refresh, so that they are in place when the watermarks
        // are drawn.
        player->SetDrawTextCallback(&PreviewDrawTextCallback);
        player->SetLoadImageCallback(&PreviewLoadImageCallback);
        QSizeF frame = watermarkFrame(state, source);
        if (frame.isEmpty()) frame = QSizeF(player->frameWidth(), player->frameHeight());  // a record not probed
        refreshPlayerWaterMark(player, state.watermarks, context.skipWatermarkIndex, frame);
    }
    // The music sits on the output's time line: the trim and the speed place it on the player's.
    if ((parts & kPreviewMusic) || ((parts & kPreviewSpeed) && state.hasCheckedMusic()))
        addDubbingWithPlayer(player, state.music, state.removeOriginalSound,
                             outputSpans(state, player->duration().seconds()));
    // Comes last, so that a single redraw shows all the parts applied above.
    if (player->playerStatus() != 1) player->Refresh();
}

ConvertSetup configureConvert(void* job, const EditState& state, const kestrel::model::SimpleData& source,
                              const OutputChoice& choice, const SourceCut& cut) {
    // Wraps an engine code. The failures that have a message of their own return code 0 and a
    // message key instead.
    auto failed = [](int32_t code) { return ConvertSetup{false, code, QString()}; };
    int32_t rc = 1;
    if (!accepted(rc = applyOutputChoice(job, choice))) return failed(rc);
    apiMediaConvertSetAudioIndex(job, state.audioStreamIndex);
    apiMediaConvertSetMaineAudioVolume(job, state.originalVolume);

    // An empty path is skipped here, unlike in the preview, where a subtitle set earlier may have
    // to be removed. A path that cannot be put into a record ends the setup.
    if (!state.subtitle.subtitlePath.isEmpty()) {
        const std::optional<SubtitleRecord> subtitle = makeSubtitleRecord(state.subtitle);
        if (!subtitle) return ConvertSetup{false, 0, QStringLiteral("SubtitlePathTooLongMessage")};
        if (!accepted(rc = apiMediaConvertSetSubtitle(job, *subtitle))) return failed(rc);
    }
    // The order counts: effectsToApply puts magic enhance after the listed effects, as in the
    // preview.
    for (int32_t id : state.effectsToApply())
        if (!accepted(rc = apiMediaConvertAddImageEffect(job, id))) return failed(rc);
    if (!accepted(rc = apiMediaConvertAdjustBCS(job, state.brightness, state.contrast, state.saturation))) return failed(rc);
    // Without a cut no range is sent and the job covers the whole file.
    if (cut && !accepted(rc = apiMediaConvertSetCutTime(job, cut->first, cut->second))) return failed(rc);
    if (!accepted(rc = apiMediaConvertSetSpeed(job, state.speed > 0 ? state.speed : 1.0))) return failed(rc);
    if (state.hasCrop()) {
        const MediaRect margins{state.cropMargins.left, state.cropMargins.top, state.cropMargins.right,
                                state.cropMargins.bottom};
        if (!accepted(rc = apiMediaConvertSetCropSize(job, margins))) return failed(rc);
    }
    apiMediaConvertHFlipStatus(job, state.hFlip ? 1 : 0);
    apiMediaConvertVFlipStatus(job, state.vFlip ? 1 : 0);
    // Must go with the rotation below: that angle holds only the user's turn and counts from the
    // upright picture, not from the stored one.
    if (!accepted(rc = keepSourceUpright(job))) return failed(rc);
    if (!accepted(rc = apiMediaConvertSetRotateAngle(job, exportRotationDegrees(state)))) return failed(rc);

    if (!state.watermarks.isEmpty()) {
        const QSizeF frame = watermarkFrame(state, source);
        // Every checked watermark with something to draw must be taken: a file without one is not
        // what the preview showed.
        int drawable = 0;
        for (const kestrel::model::WaterParam& mark : state.watermarks)
            if (watermarkDrawingOf(mark) != WatermarkDrawing::Nothing) ++drawable;
        // The call returns how many watermarks it took. With three marks of which one draws
        // nothing, drawable is 2, so a result of 1 refuses the export.
        if (addConvertWaterMark(job, state.watermarks, int(frame.width()), int(frame.height())) < drawable)
            return ConvertSetup{false, 0, QStringLiteral("WatermarkRefusedMessage")};
    }
    // The music of the source range this convert writes, on its own output's time line.
    const double sourceSeconds = double(source.sourceData.duration);
    // The cut is in microseconds, the source length in seconds. Without a cut the span covers the
    // whole source from 0, with the same speed fallback as the one sent to the job, so music and
    // picture keep the same time.
    const OutputSpan span = cut ? outputSpanOfCut(state, sourceSeconds, cut->first, cut->second)
                                : OutputSpan{0.0, sourceSeconds, state.speed > 0 ? state.speed : 1.0, 0.0};
    if (!accepted(addDubbingMusic(job, state.music, state.removeOriginalSound, span)))
        return ConvertSetup{false, 0, QStringLiteral("showmessageTime7")};
    // The default value means success: ok is true, code is 1 and there is no message.
    return ConvertSetup{};
}

}  // namespace kestrel::session
