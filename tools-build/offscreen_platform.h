// The build tools that draw pictures or lay out text start Qt's offscreen platform: no display
// is needed, and its complaints about what it never uses are left out of the build's output.
#pragma once

#include <QGuiApplication>
#include <QString>
#include <cstdio>

namespace kestrel::build_tools {

// The offscreen platform complains about a missing runtime folder, which these tools never use.
inline void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || message.startsWith(QLatin1String("QStandardPaths:"))) return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

// Called before the application is made.
inline void useOffscreenPlatform() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
}

}  // namespace kestrel::build_tools
