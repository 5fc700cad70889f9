/*
 * Turns dotted extension lists into plain ones, tests a path against such a list and builds a
 * dialog pattern from one extension. Entries given to hasAllowedExtension must be lower case and
 * without dots, since only the path's side is converted.
 */
#include "widgets/dialogs/file_kinds.h"

#include <QFileInfo>

namespace kestrel::widgets {

namespace {
// The splitter cuts at exactly ",.", so no space may follow a comma, and each literal that another
// one continues ends with its comma.
const QString kVideoList = QStringLiteral(
    ".dts,.webm,.m1v,.m2t,.mp2v,.mpe,.mpv2,.ogm,.ogv,.vp6,.wm,.webp,.mtv,.mkv,.avi,.flv,.f4v,.mp4,.m4v,.wmv,"
    ".3gp,.3g2,.3gp2,.asf,.mov,.vob,.mpg,.rmvb,.ivr,.nut,.h261,.h264,.ram,.dat,.dv,.dif,.yuv,.qt,.mod,.tod,"
    ".mts,.ts,.m2ts,.tp,.trp,.m2p,.m2v,.mpv,.nsv,.divx,.mpeg,.mxf");
const QString kAudioList = QStringLiteral(".mp3,.mp2,.wma,.m4a,.aac,.wav,.ogg,.m4r,.ac3,.flac");
const QString kPictureList = QStringLiteral(".jpg,.jpeg,.bmp,.png,.gif,.tiff");
}  // namespace

QStringList splitExtensionList(const QString& dottedList) {
    if (dottedList.isEmpty()) return {};
    return dottedList.mid(1).split(QStringLiteral(",."), Qt::SkipEmptyParts);
}

QStringList videoFileTypes() { return splitExtensionList(kVideoList); }
QStringList audioFileTypes() { return splitExtensionList(kAudioList); }
QStringList pictureFileTypes() { return splitExtensionList(kPictureList); }

QStringList openPanelFileTypes(bool allowPictures, bool allowAudio) {
    QStringList types = videoFileTypes();
    if (allowAudio) types += audioFileTypes();
    if (allowPictures) types += pictureFileTypes();
    return types;
}

bool hasAllowedExtension(const QString& path, const QStringList& fileTypes) {
    // suffix() takes what follows the last dot: "clip.old.MP4" gives "mp4", and a name without a
    // dot gives an empty string, which is refused.
    const QString extension = QFileInfo(path).suffix().toLower();
    return !extension.isEmpty() && fileTypes.contains(extension);
}

QString caseInsensitivePattern(const QString& extension) {
    QString pattern = QStringLiteral("*.");
    for (const QChar c : extension) {
        const QChar lower = c.toLower(), upper = c.toUpper();
        // A digit has no second case and stays outside brackets.
        if (lower == upper) pattern += c;
        else pattern += QStringLiteral("[%1%2]").arg(lower, upper);
    }
    return pattern;
}

}  // namespace kestrel::widgets
