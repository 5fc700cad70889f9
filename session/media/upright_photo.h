#pragma once
// A photo as a player shows it (its EXIF orientation applied), small, for lists of photos.
#include <QImage>
#include <QString>

namespace kestrel::session {

// The photo at the path turned upright and scaled to fit max_side pixels on its long side (never
// enlarged); a null image when it cannot be read.
QImage uprightPhoto(const QString& path, int max_side);

}  // namespace kestrel::session
