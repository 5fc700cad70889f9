#pragma once
// A test that points the program at resources of its own gives back what the test main set.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace kestrel::test {

// Points $KESTREL_RESOURCES at path while it lives, then gives back what the test main set, so
// the window tests after it in the same process still find the build's resources.
struct ResourcesOverride {
    explicit ResourcesOverride(const QString& path)
        : previous(qgetenv("KESTREL_RESOURCES")), hadPrevious(qEnvironmentVariableIsSet("KESTREL_RESOURCES")) {
        qputenv("KESTREL_RESOURCES", path.toLocal8Bit());
    }
    ~ResourcesOverride() {
        if (hadPrevious) qputenv("KESTREL_RESOURCES", previous);
        else qunsetenv("KESTREL_RESOURCES");
    }
    ResourcesOverride(const ResourcesOverride&) = delete;
    ResourcesOverride& operator=(const ResourcesOverride&) = delete;
    const QByteArray previous;
    const bool hadPrevious;
};

}  // namespace kestrel::test
