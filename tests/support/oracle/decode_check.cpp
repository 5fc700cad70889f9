#include "tests/support/oracle/decode_check.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/decoder_notes.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/oracle/decoded_frames.h"
#include "tests/support/oracle/decoded_sound.h"
#include "tests/support/oracle/frame_mapping.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <vector>

namespace kestrel::test {
namespace {

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string DecodeCheck::describe() const {
    if (clean()) return path + " decodes without an error";
    return path + " does not decode cleanly (ffmpeg exit code " + std::to_string(exit_code) + ")" +
           (printed.empty() ? std::string() : ":\n" + printed);
}

namespace {

// The decode check's own run: every video and audio stream decoded to nothing. One thread: for
// test-sized media, starting threads costs more than they save. The decoded frames keep the file's
// own clock (-enc_time_base -1): put on the ticks of the rate a variable-rate file states, two
// pictures less than a tick apart (a held picture's last milliseconds at the start of a piece)
// would fall on one tick and read as a fault.
std::vector<std::string> decodeCheckArgs(const std::string& path) {
    return {"-hide_banner", "-nostdin", "-v", "error", "-threads", "1", "-i", path, "-map", "0:v?", "-map", "0:a?",
            "-enc_time_base", "-1", "-f", "null", "-"};
}

// Pictures and GIFs hold no sound; anything else may.
bool mayHoldSound(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(9);
    return !head.startsWith("GIF8") && !head.startsWith("\x89PNG") && !head.startsWith("\xff\xd8\xff") &&
           !head.startsWith("YUV4MPEG2");
}

// What the decode check's run also writes, for the checks that usually follow it: the first audio
// stream as the sound checks read it, and the thumbnails the frame mapping reads. A program whose
// files mostly lack one (silent outputs, a sound tool's) stops asking for it.
struct CarriedOutput {
    std::atomic<int> without{0}, with{0};
    bool worthAsking() const { return without <= with + 1; }
};
CarriedOutput carried_sound, carried_thumbnails;

// The check's run with those outputs besides. Each decoded frame goes to every output, so the
// decoders say what they say alone. Clean only when ffmpeg ends well and prints nothing; a file
// that lacks a carried output's stream is run again without that output; anything else (a fault)
// is left to the check's own run, which then says exactly what it says alone.
bool cleanWithCarriedOutputs(const std::string& path) {
    bool sound = carried_sound.worthAsking() && mayHoldSound(path);
    bool thumbnails = carried_thumbnails.worthAsking();
    while (sound || thumbnails) {
        std::vector<std::string> args = decodeCheckArgs(path);
        // The carried outputs' filters run on one thread too.
        args.insert(args.begin() + 4, {"-filter_threads", "1"});
        std::vector<CarriedOutput*> outputs{nullptr};  // output #0, the check's own
        if (sound) {
            const std::vector<std::string> sound_args = decodedSoundOutputArgs(0, true);
            args.insert(args.end(), sound_args.begin(), sound_args.end());
            outputs.push_back(&carried_sound);
        }
        const std::vector<std::string> thumbnail_args = thumbnailOutputArgs(path);
        std::unique_ptr<QTemporaryDir> folder;
        QString thumbnail_file;
        if (thumbnails) {
            folder = std::make_unique<QTemporaryDir>();
            if (!folder->isValid()) return false;
            thumbnail_file = folder->filePath("thumbnails.y4m");
            args.insert(args.end(), thumbnail_args.begin(), thumbnail_args.end());
            args.push_back(thumbnail_file.toStdString());
            outputs.push_back(&carried_thumbnails);
        }
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", list);
        if (!ffmpeg.waitForStarted(120000) || !ffmpeg.waitForFinished(600000)) {
            ffmpeg.kill();
            ffmpeg.waitForFinished();
            return false;
        }
        const std::string printed = trimmed(withoutDecoderNotes(ffmpeg.readAllStandardError().toStdString()));
        if (ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0 && printed.empty()) {
            for (size_t i = 1; i < outputs.size(); ++i) ++outputs[i]->with;
            if (sound) keepDecodedSound(path, 0, ffmpeg.readAllStandardOutput().toStdString());
            if (thumbnails) {
                QFile written(thumbnail_file);
                if (written.open(QIODevice::ReadOnly))
                    keepDecodedFrames(path, thumbnail_args, written.readAll().toStdString());
            }
            return true;
        }
        // ffmpeg names the first output whose stream the file lacks before it decodes anything.
        CarriedOutput* lacking = nullptr;
        for (size_t i = 1; i < outputs.size(); ++i)
            if (printed == "Output file #" + std::to_string(i) + " does not contain any stream") lacking = outputs[i];
        if (!lacking) return false;
        ++lacking->without;
        if (lacking == &carried_sound) sound = false;
        else thumbnails = false;
    }
    return false;
}

}  // namespace

DecodeCheck checkDecode(const std::string& path) {
    DecodeCheck check;
    check.path = path;
    if (cleanWithCarriedOutputs(path)) {
        check.exit_code = 0;
        return check;
    }
    std::string printed;
    check.exit_code = runCommand(commandLine("ffmpeg", decodeCheckArgs(path)), &printed);
    check.printed = trimmed(withoutDecoderNotes(printed));
    return check;
}

::testing::AssertionResult decodesCleanly(const std::string& path) {
    const DecodeCheck check = checkDecode(path);
    return (check.clean() ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << check.describe();
}

}  // namespace kestrel::test
