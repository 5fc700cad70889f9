#include "tests/support/packet_hashes.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "tests/support/media_fixtures.h"
#include "tests/support/recipe_cache.h"

namespace kestrel::test {

namespace {

QSet<QString> hashesOf(const std::string& path, const std::string& how, const char* stream = "0:v:0") {
    std::string listing;
    EXPECT_EQ(cachedAnswer("ffmpeg -v error -i {} -map " + std::string(stream) + " " + how + " -f framemd5 -", path, &listing), 0)
        << listing;
    QSet<QString> hashes;
    for (const QString& line : QString::fromStdString(listing).split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty()) continue;
        // stream, dts, pts, duration, size, hash, then any side data's count, size and hash
        // (a transport stream's packets carry their stream id so).
        hashes.insert(line.section(',', 5, 5).trimmed());
    }
    return hashes;
}

}  // namespace

QSet<QString> videoPacketHashes(const std::string& path) { return hashesOf(path, "-c copy"); }

QSet<QString> videoPictureHashes(const std::string& path) { return hashesOf(path, "-autoscale 0"); }

QSet<QString> soundPacketHashes(const std::string& path) { return hashesOf(path, "-c copy", "0:a:0"); }

}  // namespace kestrel::test
