/*
 * Asks the ffprobe and ffmpeg command lines about media files and turns their output into plain
 * values for tests. Each question goes through the recipe cache first, as a command with {} in
 * place of the file and the path given beside it. ffprobe() parses the JSON answer into a
 * ProbedMedia, whose stream list the small lookups then search, while streamField() returns one
 * bare value. decodeFrameRGB() yields raw pixels that meanAbsDiff() can compare.
 */
#include "tests/support/ffprobe.h"

#include "tests/support/recipe_cache.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <cstdlib>

namespace kestrel::test {

// The pointer refers into streams, so it holds only while this ProbedMedia lives and its vector is
// not changed; null when no stream has the type.
const ProbedStream* ProbedMedia::firstOf(const std::string& type) const {
    for (const auto& s : streams)
        if (s.type == type) return &s;
    return nullptr;
}

int ProbedMedia::countOf(const std::string& type) const {
    int n = 0;
    for (const auto& s : streams) n += s.type == type;
    return n;
}

ProbedMedia ffprobe(const std::string& path, bool count_frames) {
    ProbedMedia m;
    QStringList args{"-v", "error", "-print_format", "json", "-show_format", "-show_streams"};
    if (count_frames) args << "-count_frames";
    // A file probed before, by this or another test, is answered from the cache.
    std::string answer;
    // The cached command drops stderr, so on a nonzero result ffprobe is run again directly: that
    // run either supplies the answer or gives the message kept in error.
    if (cachedAnswer("ffprobe " + args.join(' ').toStdString() + " {} 2>/dev/null", path, &answer) != 0) {
        args << QString::fromStdString(path);
        QProcess p;
        p.start("ffprobe", args);
        if (!p.waitForStarted(10000) || !p.waitForFinished(600000) || p.exitCode() != 0) {
            m.error = p.readAllStandardError().toStdString();
            return m;
        }
        answer = p.readAllStandardOutput().toStdString();
    }
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(answer)).object();
    const QJsonObject fmt = root["format"].toObject();
    m.format = fmt["format_name"].toString().toStdString();
    m.duration_s = fmt.contains("duration") ? fmt["duration"].toString().toDouble() : -1;
    m.size_bytes = fmt["size"].toString().toLongLong();
    m.bit_rate = fmt["bit_rate"].toString().toLongLong();
    for (const auto& v : root["streams"].toArray()) {
        const QJsonObject o = v.toObject();
        ProbedStream s;
        s.index = o["index"].toInt();
        s.type = o["codec_type"].toString().toStdString();
        s.codec = o["codec_name"].toString().toStdString();
        s.width = o["width"].toInt();
        s.height = o["height"].toInt();
        s.sar = o["sample_aspect_ratio"].toString().toStdString();
        s.dar = o["display_aspect_ratio"].toString().toStdString();
        s.avg_frame_rate = o["avg_frame_rate"].toString().toStdString();
        s.r_frame_rate = o["r_frame_rate"].toString().toStdString();
        s.time_base = o["time_base"].toString().toStdString();
        s.sample_rate = o["sample_rate"].toString().toInt();
        s.channels = o["channels"].toInt();
        s.duration_s = o.contains("duration") ? o["duration"].toString().toDouble() : -1;
        s.start_s = o.contains("start_time") ? o["start_time"].toString().toDouble() : 0;
        // Frames counted by decoding win over the number the container declares; with neither,
        // frames stays -1.
        if (o.contains("nb_read_frames")) s.frames = o["nb_read_frames"].toString().toLong();
        else if (o.contains("nb_frames")) s.frames = o["nb_frames"].toString().toLong();
        if (o["tags"].toObject().contains("rotate")) s.rotation = o["tags"].toObject()["rotate"].toString().toInt();
        for (const auto& sd : o["side_data_list"].toArray()) {
            const QJsonObject so = sd.toObject();
            // Read after the tag, so side data wins: a "rotate" tag of 90 with a side data
            // rotation of -90 leaves -90.
            if (so.contains("rotation")) s.rotation = so["rotation"].toInt();
        }
        m.streams.push_back(s);
    }
    m.ok = true;
    return m;
}

std::string streamField(const std::string& path, const std::string& kind, const std::string& field) {
    // A source asked for field after field, by test after test, is probed once per run.
    std::string answer;
    // The output options strip the section wrapper and the key, leaving the value alone on its
    // line; trimmed() then removes the newline.
    if (cachedAnswer("ffprobe -v error -select_streams " + kind + ":0 -show_entries stream=" + field +
                         " -of default=nw=1:nk=1 {} 2>/dev/null",
                     path, &answer) != 0)
        return {};
    return QString::fromStdString(answer).trimmed().toStdString();
}

std::vector<unsigned char> decodeFrameRGB(const std::string& path, double time_s, int width, int height) {
    QStringList args{"-hide_banner", "-loglevel", "error", "-nostdin", "-ss", QString::number(time_s, 'f', 6),
                     "-i", "{}", "-frames:v", "1"};
    if (width > 0 && height > 0) args << "-vf" << QString("scale=%1:%2:flags=bilinear").arg(width).arg(height);
    args << "-f" << "rawvideo" << "-pix_fmt" << "rgb24" << "-";
    // A source's frame, asked by test after test and process after process, is decoded once per
    // run; a test's own output is new bytes, so it is decoded afresh.
    const std::string question = "ffmpeg " + args.join(' ').toStdString();
    // Done only after question is built, so the cache key keeps {} while the process gets the real
    // path.
    args.replaceInStrings(QStringLiteral("{}"), QString::fromStdString(path));
    std::string bytes;
    const bool decoded = cachedFileAnswer(question, path, [&](std::string* out) {
        QProcess p;
        p.start("ffmpeg", args);
        if (!p.waitForStarted(10000) || !p.waitForFinished(600000) || p.exitCode() != 0) return false;
        *out = p.readAllStandardOutput().toStdString();
        return true;
    }, &bytes);
    // An empty result compares as 255 in meanAbsDiff, so a failed decode never looks like a match.
    if (!decoded) return {};
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// For {10, 20, 30} and {13, 20, 24} the result is (3 + 0 + 6) / 3 = 3. Empty or unequally sized
// pictures give the largest possible difference.
double meanAbsDiff(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

}  // namespace kestrel::test
