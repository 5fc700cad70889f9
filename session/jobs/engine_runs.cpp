/*
 * Forwards each run's start, stop and progress to the engine that made its handle and, after a
 * failure, asks that engine for details beyond the result code. Paths are fetched with two calls,
 * the first for the length and the second for the text. An empty failure text means the engine
 * named nothing, which leaves the result code to explain the failure. Percentages become
 * fractions, so 42 is reported as 0.42.
 */
#include "session/jobs/engine_runs.h"

#include "engine/editing/rdve.h"
#include "engine/mediacore/media_core.h"
#include "engine/mediacore/media_join.h"

#include <QFileInfo>
#include <algorithm>
#include <vector>

#include "services/language.h"
#include "session/jobs/failure_reasons.h"

namespace kestrel::session {
namespace {

// The engines report percent; a failure value (negative) reads as no progress.
double fractionOfPercent(double percent) { return std::clamp(percent / 100.0, 0.0, 1.0); }

// The damaged-file reason for the path an engine named through one of its ...UnreadableMedia
// calls (length, then the path copied); empty when it named none.
template <typename Query>
QString damagedPictureReason(Query query) {
    const int32_t length = query(nullptr, 0);
    if (length <= 0) return {};
    // The buffer starts zero-filled and is one byte longer than the reported length: a 12-byte
    // path gets 13 bytes, so the text stays terminated.
    std::vector<char> path(size_t(length) + 1);
    query(path.data(), int32_t(path.size()));
    return services::localized(QStringLiteral("FailurePictureDamaged")).arg(QFileInfo(QString::fromUtf8(path.data())).fileName());
}

}  // namespace

int32_t ConvertRun::run() { return apiMediaConvertStart(handle_.get()); }
void ConvertRun::stop() { apiMediaConvertStop(handle_.get()); }
double ConvertRun::progress() const { return fractionOfPercent(apiMediaConvertGetProgress(handle_.get())); }

QString ConvertRun::failure() const {
    MediaStreamRefusal refusal{};
    // An answer below 1 means no stream was refused, so the failure has some other reason and the
    // code must tell it.
    if (apiMediaConvertGetStreamRefusal(handle_.get(), &refusal) < 1) return {};
    const QString codec = QString::fromUtf8(refusal.codec).toUpper();
    // Cause 2 is worded as a stream that cannot be decoded. Any other cause is worded as one the
    // output format refuses, and that message names the format too.
    if (refusal.cause == 2) {
        // A codec known by no name says nothing: the code's own reason is as good.
        if (refusal.kind > 1 || codec == QLatin1String("NONE")) return {};
        const char* key = refusal.kind == 0 ? "FailurePictureStreamUndecodable" : "FailureSoundStreamUndecodable";
        return services::localized(QString::fromLatin1(key)).arg(refusal.number).arg(codec);
    }
    const char* key = refusal.kind == 0 ? "FailurePictureStreamRefused"
                      : refusal.kind == 1 ? "FailureSoundStreamRefused"
                                          : "FailureStreamRefused";
    const QString format = QString::fromUtf8(refusal.format).toUpper();
    return services::localized(QString::fromLatin1(key)).arg(format).arg(refusal.number).arg(codec);
}

// The result is kept because failure() needs the code later to word what is wrong with the clip.
int32_t JoinRun::run() { return result_ = apiMediaJoinStart(handle_.get()); }
void JoinRun::stop() { apiMediaJoinStop(handle_.get()); }
double JoinRun::progress() const { return fractionOfPercent(apiMediaJoinGetProgress(handle_.get())); }

QString JoinRun::failure() const {
    double fps = 0;
    char name[128] = {};
    // A refused frame rate is looked for first, and finding one skips the clip query. Six
    // significant digits show 23.976024 as 23.976.
    if (apiMediaJoinGetRefusedFrameRate(handle_.get(), &fps, name, int32_t(sizeof name)) >= 1)
        return services::localized(QStringLiteral("FailureFrameRateRefused"))
            .arg(QString::fromUtf8(name))
            .arg(QString::number(fps, 'g', 6));
    const int32_t length = apiMediaJoinFaultyClip(handle_.get(), nullptr, 0);
    if (length <= 0) return {};
    std::vector<char> path(size_t(length) + 1);
    apiMediaJoinFaultyClip(handle_.get(), path.data(), int32_t(path.size()));
    const QString source = QString::fromUtf8(path.data());
    // Passing the clip's path lets a file that has vanished be reported as missing instead of
    // unreadable.
    return failureLine(QFileInfo(source).fileName(), failureReason(result_, {source, QString(), 0}));
}

// The render is prepared by the engine when the owner has not called rdVEEditMediaInit itself.
int32_t EditRun::run() { return rdVEEditMedia(handle_.get()); }
void EditRun::stop() { rdVEEditStop(handle_.get()); }
double EditRun::progress() const { return fractionOfPercent(rdVEEditProgressEx(handle_.get())); }

QString EditRun::failure() const {
    return damagedPictureReason([this](char* buffer, int32_t size) { return rdVEEditUnreadableMedia(handle_.get(), buffer, size); });
}

int32_t ReverseRun::run() { return rdVEMediaReverseEncode(handle_.get()); }
void ReverseRun::stop() { rdVEMediaReverseStop(handle_.get()); }
double ReverseRun::progress() const { return fractionOfPercent(rdVEMediaReverseGetProgress(handle_.get())); }

QString ReverseRun::failure() const {
    return damagedPictureReason(
        [this](char* buffer, int32_t size) { return rdVEMediaReverseUnreadableMedia(handle_.get(), buffer, size); });
}

}  // namespace kestrel::session
