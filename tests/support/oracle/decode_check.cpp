#include "tests/support/oracle/decode_check.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/decoder_notes.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/oracle/decoded_sound.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <atomic>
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

// The decode check's own run: every video and audio stream decoded to nothing.
std::vector<std::string> decodeCheckArgs(const std::string& path, bool with_sound = false) {
    std::vector<std::string> args{"-hide_banner", "-nostdin", "-v", "error"};
    // The sound checks' filters run on one thread too.
    if (with_sound) args.insert(args.end(), {"-filter_threads", "1"});
    // One thread: for test-sized media, starting threads costs more than they save. The decoded
    // frames keep the file's own clock (-enc_time_base -1): put on the ticks of the rate a
    // variable-rate file states, two pictures less than a tick apart (a held picture's last
    // milliseconds at the start of a piece) would fall on one tick and read as a fault.
    args.insert(args.end(), {"-threads", "1", "-i", path, "-map", "0:v?", "-map", "0:a?", "-enc_time_base", "-1",
                             "-f", "null", "-"});
    if (with_sound) {
        const std::vector<std::string> sound = decodedSoundOutputArgs(0, true);
        args.insert(args.end(), sound.begin(), sound.end());
    }
    return args;
}

// Pictures and GIFs hold no sound; anything else may.
bool mayHoldSound(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(9);
    return !head.startsWith("GIF8") && !head.startsWith("\x89PNG") && !head.startsWith("\xff\xd8\xff") &&
           !head.startsWith("YUV4MPEG2");
}

// Files this process checked that held no first sound stream, and those that did: a program whose
// outputs are silent stops asking for their sound with the check.
std::atomic<int> checked_without_sound{0}, checked_with_sound{0};

// The same run with a second output: the first audio stream as the sound checks read it. Each
// decoded frame goes to both outputs, so the decoders say what they say alone; the sound is kept
// for the checks that follow. Clean only when ffmpeg ends well and prints nothing; anything else
// (the file has no sound, or a fault) is left to the check's own run, which then says exactly
// what it says alone.
bool cleanWithSound(const std::string& path) {
    if (checked_without_sound > checked_with_sound + 1 || !mayHoldSound(path)) return false;
    QStringList args;
    for (const std::string& a : decodeCheckArgs(path, true)) args << QString::fromStdString(a);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForStarted(120000) || !ffmpeg.waitForFinished(600000)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished();
        return false;
    }
    const std::string printed = trimmed(withoutDecoderNotes(ffmpeg.readAllStandardError().toStdString()));
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0 || !printed.empty()) {
        if (printed.find("does not contain any stream") != std::string::npos) ++checked_without_sound;
        return false;
    }
    ++checked_with_sound;
    keepDecodedSound(path, 0, ffmpeg.readAllStandardOutput().toStdString());
    return true;
}

}  // namespace

DecodeCheck checkDecode(const std::string& path) {
    DecodeCheck check;
    check.path = path;
    if (cleanWithSound(path)) {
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
