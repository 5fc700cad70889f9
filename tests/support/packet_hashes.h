#pragma once
// Which packets of a source an output copied, as the ffmpeg command line sees them.
#include <QSet>
#include <QString>
#include <string>

namespace kestrel::test {

// MD5 of every packet of the first video stream, read with -c copy -f framemd5.
QSet<QString> videoPacketHashes(const std::string& path);
// MD5 of every decoded picture of the first video stream: a copied picture decodes to exactly
// the source's, whatever was rewritten in its headers; one coded again never does.
QSet<QString> videoPictureHashes(const std::string& path);
// MD5 of every packet of the first sound stream, as read for videoPacketHashes.
QSet<QString> soundPacketHashes(const std::string& path);

}  // namespace kestrel::test
