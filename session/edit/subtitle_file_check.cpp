/*
 * Runs the engine's subtitle check on a file and turns the problem it reports into a message key,
 * with an empty string for no problem.
 */
#include "session/edit/subtitle_file_check.h"

#include "engine/core/subtitle/subtitle_check.h"

#include <QFile>

namespace kestrel::session {

QString subtitleRefusalKey(const QString& path) {
    using kestrel::engine::SubtitleProblem;
    // encodeName gives the path in the form the system's file calls expect, which need not be
    // UTF-8.
    switch (kestrel::engine::checkSubtitleFile(QFile::encodeName(path).toStdString()).problem) {
    case SubtitleProblem::None: return {};
    case SubtitleProblem::WrongType: return QStringLiteral("subtitleWrongTypeMessage");
    case SubtitleProblem::Unreadable: return QStringLiteral("subtitleUnreadableMessage");
    case SubtitleProblem::TooLarge: return QStringLiteral("subtitleTooLargeMessage");
    case SubtitleProblem::LineTooLong: return QStringLiteral("subtitleLineTooLongMessage");
    case SubtitleProblem::TooManyCues: return QStringLiteral("subtitleTooManyCuesMessage");
    case SubtitleProblem::TagsTooDeep: return QStringLiteral("subtitleTagsTooDeepMessage");
    case SubtitleProblem::NoCue: return QStringLiteral("subtitleMalformedMessage");
    }
    // Without a default label, compilers can warn about an enumerator the switch misses; a value
    // outside the listed ones ends here as malformed.
    return QStringLiteral("subtitleMalformedMessage");
}

}  // namespace kestrel::session
