/*
 * Takes the engine's first working hardware encoder, logs its name and keeps only whether one was
 * found; concurrent first callers wait for the same probe.
 */
#include "session/export/hardware_encoding.h"

#include "engine/core/output/hardware_encoder.h"

#include <QDebug>

namespace kestrel::session {

bool hardwareEncodingAvailable() {
    static const bool available = [] {
        const std::string encoder = engine::firstWorkingHardwareEncoder();
        qDebug().noquote() << "hardware encoder:" << (encoder.empty() ? QStringLiteral("none") : QString::fromStdString(encoder));
        return !encoder.empty();
    }();
    return available;
}

}  // namespace kestrel::session
