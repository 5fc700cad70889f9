#include "session/export/split/split_job.h"

#include "engine/core/result_code.h"
#include "engine/mediacore/media_core.h"
#include "services/language.h"
#include "session/export/output_container.h"
#include "session/export/split/split_piece_end.h"
#include "session/export/upright_convert.h"
#include "session/jobs/engine_runs.h"
#include "session/jobs/failure_reasons.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrel::session {
namespace {

// Less than this left of the source is no piece (a rounding remainder, not a frame).
constexpr int64_t kLeftoverUs = 2000;
// A cut end past the source: the engine then writes to the end of the file.
constexpr int64_t kToTheEndUs = std::numeric_limits<int64_t>::max() / 4;

// Half the source's picture interval at its average rate (0 without pictures): less than that left
// after a piece is a sliver of the last picture, which the engine would place no picture in.
int64_t halfPictureUs(const QString& path) {
    ConvertHandle handle = ConvertHandle::create();
    if (!handle || !accepted(apiMediaConvertSetInputMedia(handle.get(), path.toUtf8().constData()))) return 0;
    MediaVideoInfo info{};
    int32_t count = 1;
    if (!accepted(apiMediaConvertGetVideoStreamInfo(handle.get(), &count, &info)) || !info.exist || info.frame_rate <= 0)
        return 0;
    return int64_t(500000.0 / info.frame_rate);
}

}  // namespace

SplitJob::SplitJob(SplitPlan plan, QObject* parent)
    : Job(parent), plan_(std::move(plan)), capSearch_(plan_.pieceLimitBytes) {}

QString SplitJob::folderUnusableMessage() { return services::localized(QStringLiteral("SplitFolderUnusableMessage")); }

QString SplitJob::unreadableSourceMessage() { return services::localized(QStringLiteral("SplitSourceUnreadableMessage")); }

int SplitJob::pieceCountEstimate() const {
    if (plan_.pieceLimitBytes > 0 && sourceBytes_ > 0)
        return std::max<int>(pieceIndex() + 1, int(std::ceil(double(sourceBytes_) / double(plan_.pieceLimitBytes))));
    return int(plan_.endFractions.size());
}

void SplitJob::failWith(int32_t code, const QString& message) {
    // The window shows the message as it is: it names the source and says why, never a bare code.
    QString reason = message.isEmpty() ? failureReason(code, {plan_.sourcePath, plan_.folder, 0}) : message;
    // A piece of the file found empty where the file cannot be decoded: the damage is what to say.
    // A piece lies inside the file, so where the file's start decodes and nothing of the piece
    // could be read, the stretch it covers is damaged (a recording whose rest was never written).
    if (message.isEmpty() && runFailure().isEmpty()) {
        SourceFault fault = sourceFaultFor(code, plan_.sourcePath);
        if (fault.code == 0 && code == engine::toInt(engine::ResultCode::EmptyRange)) {
            const int32_t damaged = engine::toInt(engine::ResultCode::DecodeFailed);
            fault = {damaged, sourceFaultLine(damaged, plan_.sourcePath)};
        }
        if (fault.code != 0 && fault.code != code) {
            code = fault.code;
            reason = fault.line;
        }
    }
    finishFailed(code, failureLine(QFileInfo(plan_.sourcePath).fileName(), reason));
    // The run folder goes too when this run made it and nothing else is in it.
    if (madeFolder_) QDir().rmdir(plan_.folder);
}

void SplitJob::begin() {
    sourceEnd_us_ = mediaEndUs(plan_.sourcePath);
    sourceBytes_ = QFileInfo(plan_.sourcePath).size();
    if (sourceEnd_us_ <= 0) return failWith(0, unreadableSourceMessage());
    if (plan_.pieceLimitBytes <= 0 && plan_.endFractions.isEmpty()) return failWith(0, unreadableSourceMessage());
    sliverUs_ = std::max(kLeftoverUs, halfPictureUs(plan_.sourcePath));
    if (plan_.pieceLimitBytes > 0 && !plan_.forceEncode) copyableEnds_ = CopyableEnds::of(plan_.sourcePath);
    // The source's container where FFmpeg writes it, else the nearest one that does.
    plan_.extension = writableOutputExtension(plan_.sourcePath, plan_.extension);
    const QDir folder(plan_.folder);
    if (!folder.exists()) {
        if (!QDir().mkpath(plan_.folder)) return failWith(0, folderUnusableMessage());
        madeFolder_ = true;
    }
    connect(this, &Job::finished, this, [this](const JobResult& result) {
        if (!result.done() && madeFolder_) QDir().rmdir(plan_.folder);
    });
    startPiece();
}

int64_t SplitJob::nextTryEndUs(int64_t start_us) {
    const int64_t asked_us = start_us + capSearch_.nextLengthUs();
    if (asked_us >= sourceEnd_us_ || copyableEnds_.anywhere() || anyEnd_) return asked_us;
    int64_t end_us = copyableEnds_.atOrBefore(start_us, asked_us);
    const int64_t over_us = capSearch_.overLengthUs(), under_us = capSearch_.underLengthUs();
    // No copyable end shorter than the try over the cap: the asked end, its last pictures coded again.
    if (over_us > 0 && end_us >= start_us + over_us) {
        end_us = copyableEnds_.before(start_us, start_us + over_us);
        if (end_us <= start_us) return asked_us;
    }
    // None between the longest try under the cap and the shortest over it: that one is the
    // piece when it is as full as any kept try; else the piece may end at any picture.
    if (under_us > 0 && end_us <= start_us + under_us) {
        if (!capSearch_.underFullEnough()) {
            anyEnd_ = true;
            return asked_us;
        }
        settling_ = true;
        return start_us + under_us;
    }
    return end_us;
}

QString SplitJob::nextPiecePath() {
    const QDir folder(plan_.folder);
    for (;; ++nextNumber_) {
        const QString name = QStringLiteral("%1%2.%3").arg(plan_.baseName).arg(nextNumber_).arg(plan_.extension);
        if (!QFileInfo::exists(folder.filePath(name))) return folder.filePath(name);
    }
}

void SplitJob::startPiece() {
    startPieceUntil(0);
}

void SplitJob::startPieceUntil(int64_t sizeModeEnd_us) {
    const int64_t start_us = nextStart_us_;
    if (start_us >= sourceEnd_us_ - kLeftoverUs) {
        finishDone(pieces_);
        return;
    }
    // The end asked of this piece; pieces the previous one already covered are skipped.
    int64_t end_us = kToTheEndUs;
    double from = double(start_us) / double(sourceEnd_us_), to = 1.0;
    if (plan_.pieceLimitBytes <= 0) {
        while (fractionIndex_ < plan_.endFractions.size()) {
            const double fraction = plan_.endFractions.at(fractionIndex_);
            end_us = fraction >= 1.0 ? kToTheEndUs : int64_t(std::llround(fraction * double(sourceEnd_us_)));
            if (end_us > start_us + kLeftoverUs) break;
            ++fractionIndex_;
        }
        if (fractionIndex_ >= plan_.endFractions.size()) {
            finishDone(pieces_);
            return;
        }
        // What would be left after this piece is a sliver: it goes with this piece.
        if (end_us != kToTheEndUs && end_us > sourceEnd_us_ - sliverUs_) {
            end_us = kToTheEndUs;
            fractionIndex_ = int(plan_.endFractions.size()) - 1;
        }
        to = end_us == kToTheEndUs ? 1.0 : double(end_us) / double(sourceEnd_us_);
    } else {
        // Each try is a cut asked to end somewhere, as in time mode: its packets are kept
        // where they can be, and its size decides where the next try ends.
        end_us = sizeModeEnd_us;
        if (end_us <= start_us) {
            // A piece ends where its last pictures are copied: coded again, each junction cost
            // about a group more, and the pieces together came to a piece more than the source.
            end_us = start_us + capSearch_.firstLengthUs(sourceBytes_, sourceEnd_us_);
            if (end_us < sourceEnd_us_) end_us = copyableEnds_.atOrBefore(start_us, end_us);
        }
        to = std::min(1.0, double(end_us) / double(sourceEnd_us_));
        if (end_us >= sourceEnd_us_) end_us = kToTheEndUs;
    }

    ConvertHandle handle = ConvertHandle::create();
    if (!handle) return failWith(0, unreadableSourceMessage());
    int32_t rc = apiMediaConvertSetInputMedia(handle.get(), plan_.sourcePath.toUtf8().constData());
    if (!accepted(rc)) return failWith(rc);
    if (!accepted(rc = keepSourceUpright(handle.get()))) return failWith(rc);
    if (!accepted(rc = apiMediaConvertSetCutTime(handle.get(), start_us, end_us))) return failWith(rc);
    if (plan_.forceEncode && !accepted(rc = apiMediaConvertSetForceEncode(handle.get(), 1))) return failWith(rc);
    const QString path = nextPiecePath();
    if (!accepted(rc = apiMediaConvertSetOutputPath(handle.get(), path.toUtf8().constData()))) return failWith(rc);
    ownOutput(path);
    ++nextNumber_;
    runEngine(std::make_shared<ConvertRun>(std::move(handle)), from, to,
              [this, path, start_us, end_us](int32_t result) { pieceEnded(path, start_us, end_us, result); });
}

void SplitJob::pieceEnded(const QString& path, int64_t start_us, int64_t end_us, int32_t result) {
    // A last piece in which the engine places nothing (a remainder inside the last picture that
    // the fold above did not foresee, as on a variable rate) is no piece: the run is complete.
    if (result == engine::toInt(engine::ResultCode::EmptyRange) && end_us >= sourceEnd_us_ && !pieces_.isEmpty()) {
        QFile::remove(path);
        finishDone(pieces_);
        return;
    }
    if (runOutcome(result) != Outcome::Done) return failWith(result);
    const int64_t length_us = mediaEndUs(path);
    // A piece that holds nothing would never get the run to the end.
    if (length_us <= 0) return failWith(0, unreadableSourceMessage());
    const bool to_the_end = end_us >= sourceEnd_us_;
    const int64_t bytes = QFileInfo(path).size();
    // A piece over its cap, or far under it with more of the source after it, is written again.
    if (plan_.pieceLimitBytes > 0 && !capSearch_.keep(to_the_end ? length_us : end_us - start_us, bytes, !to_the_end) &&
        !(settling_ && bytes <= plan_.pieceLimitBytes)) {
        QFile::remove(path);
        --nextNumber_;
        return startPieceUntil(nextTryEndUs(start_us));
    }
    capSearch_.reset();
    settling_ = anyEnd_ = false;
    // A finished piece stays, also when the run is stopped or fails later.
    keepOutput(path);
    pieces_.append(path);
    // The engine takes the pictures shown from a range's start up to its end: the next piece
    // starts at this one's end, so each picture is in exactly one piece.
    nextStart_us_ = to_the_end ? sourceEnd_us_ : end_us;
    pieceEndFractions_.append(std::min(1.0, double(nextStart_us_) / double(sourceEnd_us_)));
    if (plan_.pieceLimitBytes <= 0) ++fractionIndex_;
    startPiece();
}

}  // namespace kestrel::session
