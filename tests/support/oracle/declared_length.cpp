/*
 * Runs ffprobe once over a file and compares the lengths it declares with the time its decoded
 * frames cover. checkDeclaredLength collects the stream and format lines first and goes over the
 * frame lines in a second pass, so a frame finds its stream wherever ffprobe printed it. The
 * methods of StreamLength and LengthCheck then only read that result. A negative declared length
 * means that none is stated, and the gtest wrapper uses ok for its verdict and describe for its
 * message.
 */
#include "tests/support/oracle/declared_length.h"

#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace kestrel::test {
namespace {

std::string seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", s);
    return text;
}

// "key=value|key=value" of one line of ffprobe's compact output.
std::map<std::string, std::string> fields(const QString& line) {
    std::map<std::string, std::string> f;
    for (const QString& part : line.split('|')) {
        const int eq = part.indexOf('=');
        // The section name that opens each line, such as frame, has no equals sign and is skipped.
        // Only the first equals sign splits, so a value may hold more of them.
        if (eq > 0) f[part.left(eq).toStdString()] = part.mid(eq + 1).toStdString();
    }
    return f;
}

// A missing, empty or N/A field gives otherwise; the default of -1 is what marks a length as not
// declared.
double fieldNumber(const std::map<std::string, std::string>& f, const std::string& key, double otherwise = -1) {
    const auto it = f.find(key);
    if (it == f.end() || it->second.empty() || it->second == "N/A") return otherwise;
    return std::atof(it->second.c_str());
}

}  // namespace

double LengthCheck::decodedS() const {
    double first = 0, end = 0;
    bool any = false;
    for (const StreamLength& s : streams) {
        if (s.frames == 0) continue;
        first = any ? std::min(first, s.first_s) : s.first_s;
        end = any ? std::max(end, s.end_s) : s.end_s;
        any = true;
    }
    return end - first;
}

// With a tolerance of 0.1 s, a stream that declares 8.00 s and decodes 3.87 s fails as audio and
// passes as video. No decoded frame fails either kind, even when no length is declared.
bool StreamLength::fits(double tolerance_s) const {
    if (frames == 0) return false;
    if (declared_s < 0) return true;
    // A video's last frame stays on screen to the declared end, however long that is.
    if (type == "video") return declared_s >= decodedS() - tolerance_s;
    return std::abs(declared_s - decodedS()) <= tolerance_s;
}

bool LengthCheck::ok() const {
    if (!error.empty() || streams.empty()) return false;
    bool sound = false;
    for (const StreamLength& s : streams) {
        if (!s.fits(tolerance_s)) return false;
        sound = sound || s.type == "audio";
    }
    if (declared_s < 0) return true;
    // One audio stream is enough to hold the container's length to the decoded span in both
    // directions; without sound only a declared length that is too short fails.
    return sound ? std::abs(declared_s - decodedS()) <= tolerance_s : declared_s >= decodedS() - tolerance_s;
}

std::string LengthCheck::describe() const {
    std::string text;
    const auto line = [&text](const std::string& l) { text += (text.empty() ? "" : "\n") + l; };
    if (!error.empty()) line(path + ": " + error);
    if (streams.empty() && error.empty()) line(path + ": no video or audio stream");
    const std::string want = " (want within " + seconds(tolerance_s) + ")";
    const auto verdict = [](bool fits) { return fits ? " and decodes " : " but decodes "; };
    bool sound = false;
    for (const StreamLength& s : streams) sound = sound || s.type == "audio";
    // The same comparison that ends ok, so the wording matches the verdict. It is used only when
    // the container declares a length.
    const bool whole_fits = sound ? std::abs(declared_s - decodedS()) <= tolerance_s
                                  : declared_s >= decodedS() - tolerance_s;
    if (declared_s >= 0)
        line(path + " declares " + seconds(declared_s) + verdict(whole_fits) + seconds(decodedS()) + want);
    else
        line(path + " declares no length; decodes " + seconds(decodedS()));
    for (const StreamLength& s : streams) {
        const std::string name = "  stream " + std::to_string(s.index) + " (" + s.type + ", " +
                                 std::to_string(s.frames) + " frames from " + seconds(s.first_s) + ")";
        if (s.frames == 0) line(name + " decodes no frame");
        else if (s.declared_s >= 0)
            line(name + " declares " + seconds(s.declared_s) + verdict(s.fits(tolerance_s)) + seconds(s.decodedS()));
        else
            line(name + " decodes " + seconds(s.decodedS()));
    }
    return text;
}

LengthCheck checkDeclaredLength(const std::string& path, double tolerance_s) {
    LengthCheck c;
    c.path = path;
    c.tolerance_s = tolerance_s;
    QProcess p;
    p.start("ffprobe", {"-v", "quiet", "-threads", "1", "-show_entries",
                        "format=duration:stream=index,codec_type,duration:stream_disposition=attached_pic:"
                        "frame=stream_index,media_type,"
                        "best_effort_timestamp_time,pkt_duration_time,nb_samples,sample_rate",
                        "-of", "compact", QString::fromStdString(path)});
    // Ten seconds to start and ten minutes to decode. On failure the result holds no streams, only
    // the error, and the destructor of p ends a process still running.
    if (!p.waitForStarted(10000) || !p.waitForFinished(600000)) {
        c.error = "ffprobe did not run";
        return c;
    }
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    std::map<int, size_t> at;  // stream index -> place in c.streams
    for (const QString& l : lines) {
        const auto f = fields(l);
        if (l.startsWith("stream|")) {
            const std::string type = f.count("codec_type") ? f.at("codec_type") : "";
            if (type != "video" && type != "audio") continue;
            // An album's cover picture is a still beside the sound, not pictures with a length.
            if (fieldNumber(f, "disposition:attached_pic", 0) == 1) continue;
            StreamLength s;
            s.index = int(fieldNumber(f, "index"));
            // A transport stream's streams are listed once in their program and once more.
            if (at.count(s.index)) continue;
            s.type = type;
            s.declared_s = fieldNumber(f, "duration");
            at[s.index] = c.streams.size();
            c.streams.push_back(s);
        } else if (l.startsWith("format|")) {
            c.declared_s = fieldNumber(f, "duration");
        }
    }
    for (const QString& l : lines) {
        if (!l.startsWith("frame|")) continue;
        const auto f = fields(l);
        // Frames of streams passed over above, such as a cover picture, have no entry here and are
        // dropped.
        const auto it = at.find(int(fieldNumber(f, "stream_index")));
        // NAN stands for a missing time because a real time stamp may be negative, -1 included.
        const double t = fieldNumber(f, "best_effort_timestamp_time", NAN);
        if (it == at.end() || std::isnan(t)) continue;
        StreamLength& s = c.streams[it->second];
        double length = fieldNumber(f, "pkt_duration_time", 0);
        if (s.type == "audio" && fieldNumber(f, "sample_rate", 0) > 0)
            length = fieldNumber(f, "nb_samples", 0) / fieldNumber(f, "sample_rate");
        // The first frame sets both ends, since starting from 0 would be wrong for a stream that
        // begins later. An audio frame of 1024 samples at 48000 Hz adds 1024 / 48000 = 0.021 s
        // after its time.
        s.first_s = s.frames == 0 ? t : std::min(s.first_s, t);
        s.end_s = s.frames == 0 ? t + length : std::max(s.end_s, t + length);
        ++s.frames;
    }
    // A failing exit code counts as an error only when no stream was listed; otherwise the frames
    // that were read decide.
    if (p.exitCode() != 0 && c.streams.empty()) c.error = "ffprobe cannot read it";
    return c;
}

::testing::AssertionResult declaredLengthIsDecoded(const std::string& path, double tolerance_s) {
    const LengthCheck c = checkDeclaredLength(path, tolerance_s);
    return (c.ok() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << c.describe();
}

}  // namespace kestrel::test
