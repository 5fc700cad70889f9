// Where the resources live and the picture lookup of the resource bundle.
#include "services/language.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QMutex>

namespace services {

namespace {

// Found from the executable's own place, so an installed copy runs from any prefix: "Resources"
// beside it in the build folder, "../share/kestrel/Resources" once installed. Programs that run
// from elsewhere in the build folder (tests, galleries) name the folder in $KESTREL_RESOURCES.
QString findResourcesFolder() {
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QStringList candidates{exeDir + "/Resources", exeDir + "/../share/kestrel/Resources"};
    for (const QString& candidate : candidates)
        if (QFileInfo(candidate + "/Settings.bundle").isDir() || QFileInfo(candidate + "/en.lproj").isDir())
            return QDir::cleanPath(candidate);
    return QDir::cleanPath(candidates.constLast());
}

// "btn@2x.png" is drawn at half its pixel size, "btn@3x.png" at a third.
qreal pixelRatioOfFile(const QString& path) {
    const QString base = QFileInfo(path).completeBaseName();
    if (base.endsWith(QLatin1String("@3x"))) return 3.0;
    if (base.endsWith(QLatin1String("@2x"))) return 2.0;
    return 1.0;
}

// Pictures once read, by path: a window builds dozens of buttons from the same few files, and a
// list builds its rows again on every change (all the bundle's pictures come to some 10 MB). A
// file whose size or time has changed is read again.
struct ReadPicture {
    qint64 size = 0;
    QDateTime modified;
    QImage image;
};

QImage readImage(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return QImage();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();
    static QMutex mutex;
    static QHash<QString, ReadPicture> read;
    {
        const QMutexLocker lock(&mutex);
        const auto known = read.constFind(path);
        if (known != read.cend() && known->size == size && known->modified == modified) return known->image;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);  // ".bmp" names may hold PNG data
    QImage image = reader.read();
    if (!image.isNull()) image.setDevicePixelRatio(pixelRatioOfFile(path));
    const QMutexLocker lock(&mutex);
    read.insert(path, ReadPicture{size, modified, image});
    return image;
}

}  // namespace

QString Language::resourcesPath() {
    const QByteArray overridden = qgetenv("KESTREL_RESOURCES");
    if (!overridden.isEmpty()) return QDir::cleanPath(QString::fromLocal8Bit(overridden));
    // The executable does not move during a run; look once the application object exists.
    if (!QCoreApplication::instance()) return findResourcesFolder();
    static const QString found = findResourcesFolder();
    return found;
}

QString Language::resourceBundlePath() {
    return resourcesPath() + QStringLiteral("/Settings.bundle");
}

QString Language::pathWithfileName(const QString& name) {
    const QString path = resourceBundlePath() + "/" + name;
    return QFileInfo::exists(path) ? path : QString();
}

QImage Language::bundleImageWithfileName(const QString& name) {
    return readImage(resourceBundlePath() + "/" + name);
}

QImage Language::imageWithfileName(const QString& name) {
    const QString base = resourceBundlePath() + "/" + name;
    for (const QString& path : {base, base + ".png", base + "@3x.png", base + "@2x.png"}) {
        QImage image = readImage(path);
        if (!image.isNull()) return image;
    }
    return QImage();
}

QPixmap Language::pixmapWithfileName(const QString& name) {
    const QImage image = imageWithfileName(name);
    if (image.isNull()) return QPixmap();
    // A picture is made into a pixmap once (a conversion of every pixel into a new buffer), and
    // made again only when its file was read again (a new image). Pixmaps belong to the GUI thread.
    struct MadePixmap {
        qint64 imageKey = 0;
        QPixmap pixmap;
    };
    static auto* const made = new QHash<QString, MadePixmap>;  // kept to the end, past the application
    const bool guiThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (guiThread) {
        const auto known = made->constFind(name);
        if (known != made->cend() && known->imageKey == image.cacheKey()) return known->pixmap;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(image.devicePixelRatio());
    if (guiThread) made->insert(name, MadePixmap{image.cacheKey(), pixmap});
    return pixmap;
}

}  // namespace services
