#include "tests/support/media_fixtures.h"

#include "tests/support/recipe_cache.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace kestrel::test {
namespace {

int runArgs(const QString& program, const QStringList& args, std::string* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (output) *output = "cannot start " + program.toStdString();
        return -1;
    }
    p.waitForFinished(600000);
    if (output) *output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A recipe that names a file (an input of the test's own) is made where asked, uncached: the
// file's content is not in the recipe's text.
bool namesAFile(const QStringList& args) {
    for (const QString& a : args)
        if (a.contains('/')) return true;
    return false;
}

// Makes path with make(), through the fixture cache when the recipe allows it.
void makeThroughCache(const std::string& path, const QStringList& recipe,
                      const std::function<void(const std::string&)>& make) {
    const QString suffix = QFileInfo(QString::fromStdString(path)).suffix();
    if (namesAFile(recipe) || suffix.isEmpty()) {
        make(path);
        return;
    }
    copyCachedFixture(cachedFixture(recipe.join('\n').toStdString(), suffix.toStdString(), make), path);
}

void makeMediaNow(const std::string& path, QStringList args, const FixtureSpec& s);

}  // namespace

int runCommand(const std::string& command, std::string* output) {
    return runArgs("/bin/sh", {"-c", QString::fromStdString(command)}, output);
}

void makeByCommand(const std::string& command, const std::string& path) {
    const std::string extension = QFileInfo(QString::fromStdString(path)).suffix().toStdString();
    const std::string cached = cachedFixture(command, extension, [&](const std::string& into) {
        std::string printed;
        if (runCommand(command + " '" + into + "'", &printed) != 0)
            throw std::runtime_error("the command could not make " + into + ": " + printed);
    });
    copyCachedFixture(cached, path);
}

void makeMedia(const std::string& path, const FixtureSpec& s) {
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    const QString dur = QString::number(s.duration_s, 'f', 3);
    int inputs = 0;
    if (s.width > 0) {
        args << "-f" << "lavfi" << "-i"
             << QString("%1%2size=%3x%4:rate=%5:duration=%6")
                    .arg(QString::fromStdString(s.video_source))
                    .arg(s.video_source.find('=') == std::string::npos ? "=" : ":")  // "color=c=red" has options
                    .arg(s.width).arg(s.height)
                    .arg(QString::fromStdString(s.frame_rate)).arg(dur);
        ++inputs;
    }
    for (int i = 0; i < s.audio_streams; ++i) {
        args << "-f" << "lavfi" << "-i"
             << QString("sine=frequency=%1:sample_rate=%2:duration=%3").arg(440 + 220 * i).arg(s.sample_rate).arg(dur);
        ++inputs;
    }
    for (int i = 0; i < inputs; ++i) args << "-map" << QString::number(i);
    if (s.width > 0) {
        args << "-c:v" << QString::fromStdString(s.video_codec);
        if (!s.pixel_format.empty()) args << "-pix_fmt" << QString::fromStdString(s.pixel_format);
        if (s.video_codec == "libx264") args << "-preset" << "ultrafast";
        // One thread: with several, x264's rate control (and x265's frame threads) depend on
        // timing or the core count, and the cache would keep whichever file was made first.
        if (s.video_codec == "libx264" || s.video_codec == "libx265") args << "-threads" << "1";
        if (s.gop > 0) args << "-g" << QString::number(s.gop) << "-keyint_min" << QString::number(s.gop);
        // setsar reads "4:3" as two options (ratio 4, max 3): pass the ratio as "4/3".
        if (!s.sar.empty()) args << "-vf" << QString("setsar=%1").arg(QString::fromStdString(s.sar).replace(':', '/'));
    }
    if (s.audio_streams > 0) {
        args << "-c:a" << QString::fromStdString(s.audio_codec) << "-ac" << QString::number(s.channels);
    }
    for (const auto& a : s.extra_args) args << QString::fromStdString(a);
    QStringList recipe = args;
    recipe << QString("rotate=%1").arg(s.rotation_deg);
    makeThroughCache(path, recipe, [&](const std::string& into) { makeMediaNow(into, args, s); });
}

namespace {

void makeMediaNow(const std::string& path, QStringList args, const FixtureSpec& s) {
    // ffmpeg writes a rotation tag only when it copies a stream, so a rotated fixture is
    // encoded first and then copied with the tag.
    const bool rotated = s.width > 0 && s.rotation_deg != 0;
    const QString target = QString::fromStdString(path);
    const QString encoded = rotated ? target + ".unrotated." + QFileInfo(target).suffix() : target;
    args << encoded;
    std::string out;
    if (runArgs("ffmpeg", args, &out) != 0)
        throw std::runtime_error("ffmpeg could not make " + path + ": " + out);
    if (rotated) {
        const QStringList copy{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", encoded,
                               "-map", "0", "-c", "copy", "-metadata:s:v:0",
                               QString("rotate=%1").arg(s.rotation_deg), target};
        const int rc = runArgs("ffmpeg", copy, &out);
        QFile::remove(encoded);
        if (rc != 0) throw std::runtime_error("ffmpeg could not tag " + path + ": " + out);
    }
}

}  // namespace

void makePicture(const std::string& path, int width, int height, const std::string& source) {
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                     QString("%1%2size=%3x%4:rate=1")
                         .arg(QString::fromStdString(source))
                         .arg(source.find('=') == std::string::npos ? "=" : ":")  // "color=c=red" has options
                         .arg(width)
                         .arg(height),
                     "-frames:v", "1"};
    makeThroughCache(path, args, [&](const std::string& into) {
        std::string out;
        if (runArgs("ffmpeg", QStringList(args) << QString::fromStdString(into), &out) != 0)
            throw std::runtime_error("ffmpeg could not make " + path + ": " + out);
    });
}

void tagJpegOrientation(const std::string& path, int orientation) {
    const std::string bytes = readBytes(path);
    if (bytes.compare(0, 2, "\xFF\xD8") != 0) throw std::runtime_error(path + " is not a JPEG");
    const unsigned char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8,  // big-endian, first directory at 8
                                  0, 1,                          // one entry
                                  0x01, 0x12, 0, 3, 0, 0, 0, 1,  // Orientation, SHORT, one value
                                  0, static_cast<unsigned char>(orientation), 0, 0,
                                  0, 0, 0, 0};                   // no next directory
    const std::string exif = std::string("Exif\0\0", 6) + std::string(reinterpret_cast<const char*>(tiff), sizeof tiff);
    const size_t length = exif.size() + 2;
    const std::string segment = std::string("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + exif;
    writeBytes(path, bytes.substr(0, 2) + segment + bytes.substr(2));
}

void makeScanDamagedJpeg(const std::string& intact, const std::string& path) {
    std::string bytes = readBytes(intact);
    // Walk the marker segments up to the start of scan (0xDA); each says its own length.
    for (size_t i = 2; i + 4 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) break;
        const size_t length = (size_t(uint8_t(bytes[i + 2])) << 8) | uint8_t(bytes[i + 3]);
        if (uint8_t(bytes[i + 1]) == 0xDA) {
            if (length != 12 || uint8_t(bytes[i + 4]) != 3) break;
            bytes[i + 4] = char(2);
            writeBytes(path, bytes);
            return;
        }
        i += 2 + length;
    }
    throw std::runtime_error(intact + " has no scan header of three components to damage");
}

void makeArithmeticHeaderJpeg(const std::string& intact, const std::string& path) {
    std::string bytes = readBytes(intact);
    // Walk the marker segments up to the baseline frame header (0xC0) and mark it arithmetic (0xC9).
    for (size_t i = 2; i + 4 < bytes.size();) {
        if (uint8_t(bytes[i]) != 0xFF) break;
        if (uint8_t(bytes[i + 1]) == 0xC0) {
            bytes[i + 1] = char(0xC9);
            writeBytes(path, bytes);
            return;
        }
        i += 2 + ((size_t(uint8_t(bytes[i + 2])) << 8) | uint8_t(bytes[i + 3]));
    }
    throw std::runtime_error(intact + " has no baseline frame header");
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    // One read of the whole file: a byte at a time through a stream iterator took seconds for a
    // camcorder's few megabytes under the sanitizers.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(size_t(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

void copyStoredFixture(const std::string& name, const std::string& path) {
    const std::string stored = std::string(KESTREL_TEST_DATA_DIR) + "/" + name;
    const std::string bytes = readBytes(stored);
    if (bytes.empty()) throw std::runtime_error("cannot read the stored fixture " + stored);
    writeBytes(path, bytes);
}

void truncateCopy(const std::string& from, const std::string& to, long n) {
    std::ifstream in(from, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + from);
    std::vector<char> buf(static_cast<size_t>(n));
    in.read(buf.data(), n);
    writeBytes(to, std::string(buf.data(), static_cast<size_t>(in.gcount())));
}

void makeFlacHeadOverMatroska(const std::string& path) {
    const std::string flac = path + ".head.flac", video = path + ".body.mkv";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i sine=frequency=523:duration=8 -ac 2 -c:a flac", flac);
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=30:duration=4 "
                  "-c:v libx264 -preset veryfast",
                  video);
    constexpr size_t kHeadBytes = 64;
    writeBytes(path, readBytes(flac).substr(0, kHeadBytes) + readBytes(video).substr(kHeadBytes));
    QFile::remove(QString::fromStdString(flac));
    QFile::remove(QString::fromStdString(video));
}

// A 10 s clip with sound whose index is written at the front, as a camera or a streaming copy
// writes it.
static std::string indexFirstClip(const std::string& path) {
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=10 "
                  "-f lavfi -i sine=frequency=330:duration=10 -c:v libx264 -preset veryfast -g 50 "
                  "-pix_fmt yuv420p -c:a aac -movflags +faststart",
                  path);
    return path;
}

// The index-first clip cut off at 45 % of its bytes: its index is whole, its data stops at 4.5 s.
void makeCutOffAfterIndex(const std::string& path) {
    const std::string whole = indexFirstClip(path + ".whole.mp4");
    const long bytes = long(QFileInfo(QString::fromStdString(whole)).size());
    truncateCopy(whole, path, bytes * 45 / 100);
    QFile::remove(QString::fromStdString(whole));
}

// The index-first clip with every byte of its media data zeroed: the index describes packets
// that decode to nothing.
void makeZeroedMediaData(const std::string& path) {
    const std::string whole = indexFirstClip(path + ".whole.mp4");
    std::string bytes = readBytes(whole);
    const size_t at = bytes.find("mdat");
    if (at == std::string::npos) throw std::runtime_error("no box to damage in " + whole);
    const auto* size_bytes = reinterpret_cast<const unsigned char*>(bytes.data() + at - 4);
    const size_t box = (size_t(size_bytes[0]) << 24) | (size_t(size_bytes[1]) << 16) | (size_t(size_bytes[2]) << 8) | size_bytes[3];
    std::fill(bytes.begin() + long(at + 4), bytes.begin() + long(at - 4 + box), '\0');
    writeBytes(path, bytes);
    QFile::remove(QString::fromStdString(whole));
}

// A 4 s MP4 whose decoding-times box is garbled: its size reads 1 and its entry count 9.
void makeGarbledTimesMp4(const std::string& path) {
    const std::string whole = path + ".whole.mp4";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=640x360:rate=30:duration=4 "
                  "-c:v libx264 -preset veryfast -metadata:s:v:0 rotate=90",
                  whole);
    std::string bytes = readBytes(whole);
    const size_t at = bytes.find("stts");
    if (at == std::string::npos) throw std::runtime_error("no box to damage in " + whole);
    bytes[at - 1] = 1;
    bytes[at + 11] = 9;
    writeBytes(path, bytes);
    QFile::remove(QString::fromStdString(whole));
}

// A 6 s phone-style MP4 (index written at the end) cut off at 60 % of its bytes: no index at all.
void makeCutOffWithoutIndex(const std::string& path) {
    const std::string whole = path + ".whole.mp4";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
                  "-f lavfi -i sine=frequency=330:duration=6 -c:v libx264 -preset veryfast -g 50 -pix_fmt yuv420p -c:a aac",
                  whole);
    truncateCopy(whole, path, long(QFileInfo(QString::fromStdString(whole)).size()) * 60 / 100);
    QFile::remove(QString::fromStdString(whole));
}

// A 6 s fragmented MP4 (as a streaming recorder writes it) cut off at half its bytes.
void makeFragmentedCutOff(const std::string& path) {
    const std::string whole = path + ".whole.mp4";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
                  "-f lavfi -i sine=frequency=330:duration=6 -c:v libx264 -preset veryfast -g 25 -pix_fmt yuv420p -c:a aac "
                  "-movflags frag_keyframe+empty_moov",
                  whole);
    truncateCopy(whole, path, long(QFileInfo(QString::fromStdString(whole)).size()) / 2);
    QFile::remove(QString::fromStdString(whole));
}

// A PNG picture's first 512 bytes over an 8 s MP3's: it opens as a picture stream of no stated
// length and nothing in it decodes.
void makePictureHeadOverMp3(const std::string& path) {
    const std::string head = path + ".head.png", body = path + ".body.mp3";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=800x600 -frames:v 1", head);
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i sine=frequency=523:duration=8 -c:a libmp3lame", body);
    writeBytes(path, readBytes(head).substr(0, 512) + readBytes(body).substr(512));
    QFile::remove(QString::fromStdString(head));
    QFile::remove(QString::fromStdString(body));
}

// An MJPEG+PCM AVI's first 16 KiB over an 8 s MP3's: it states a fraction of a second of
// pictures and sound, of which nothing decodes.
void makeAviHeadOverMp3(const std::string& path) {
    const std::string head = path + ".head.avi", body = path + ".body.mp3";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=640x480:rate=15:duration=4 "
                  "-f lavfi -i sine=duration=4 -c:v mjpeg -q:v 5 -c:a pcm_s16le",
                  head);
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i sine=frequency=523:duration=8 -c:a libmp3lame", body);
    constexpr size_t kHeadBytes = 16384;
    writeBytes(path, readBytes(head).substr(0, kHeadBytes) + readBytes(body).substr(kHeadBytes));
    QFile::remove(QString::fromStdString(head));
    QFile::remove(QString::fromStdString(body));
}

// An HEVC Matroska file's first 512 bytes over an H.264 Matroska file's: it states 6 s of HEVC.
void makeSwappedHeaderMatroska(const std::string& path) {
    const std::string head = path + ".head.mkv", body = path + ".body.mkv";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=1280x720:rate=24:duration=6 "
                  "-f lavfi -i sine=duration=6 -c:v libx265 -preset ultrafast -c:a libopus",
                  head);
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=30:duration=4 "
                  "-c:v libx264 -preset veryfast",
                  body);
    writeBytes(path, readBytes(head).substr(0, 512) + readBytes(body).substr(512));
    QFile::remove(QString::fromStdString(head));
    QFile::remove(QString::fromStdString(body));
}

// See media_fixtures.h.
void makeZeroedTailMatroska(const std::string& path) {
    const std::string whole = path + ".whole.mkv";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=6 "
                  "-f lavfi -i sine=duration=6 -c:v libx264 -preset veryfast -threads 1 -g 50 -c:a libopus",
                  whole);
    std::string bytes = readBytes(whole);
    constexpr size_t kWrittenBytes = 20000;
    if (bytes.size() <= kWrittenBytes) throw std::runtime_error("too small to zero: " + whole);
    std::fill(bytes.begin() + long(kWrittenBytes), bytes.end(), '\0');
    writeBytes(path, bytes);
    QFile::remove(QString::fromStdString(whole));
}

// See media_fixtures.h.
void makeDamagedHevcHeaderMatroska(const std::string& path) {
    const std::string intact = path + ".intact.mkv";
    makeByCommand("ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=320x240:rate=25:duration=3 "
                  "-f lavfi -i sine=duration=3 -c:v libx265 -preset ultrafast -x265-params log-level=none -c:a libopus",
                  intact);
    std::string bytes = readBytes(intact);
    QFile::remove(QString::fromStdString(intact));
    // CodecPrivate (0x63A2, a two-byte size) holds the hvcC record: 22 bytes of profile and
    // level, the count of NAL arrays, then the first array's type, NAL count and first length.
    const size_t at = bytes.find("\x63\xA2", 0);
    if (at == std::string::npos || at > 600 || at + 4 + 27 >= bytes.size()) return;
    bytes[at + 4 + 26] = char(bytes[at + 4 + 26] ^ 0x70);
    writeBytes(path, bytes);
}

}  // namespace kestrel::test
