#include "tests/support/oracle/decoded_sound.h"

#include "tests/support/oracle/recently_decoded.h"
#include "tests/support/recipe_cache.h"

#include <QProcess>
#include <QStringList>
#include <utility>

namespace kestrel::test {
namespace {

// A few files' sound: the checks of one output follow each other; a 16 s stereo stream is 6 MB.
RecentlyDecoded kept_sounds(4);

std::string soundKeyOf(const std::string& path, int audio_stream) {
    const std::string identity = fileIdentity(path);
    return identity.empty() ? std::string() : identity + "|audio " + std::to_string(audio_stream);
}

}  // namespace

std::vector<std::string> decodedSoundOutputArgs(int audio_stream, bool stream_optional) {
    // aresample pads a late start and fills gaps with silence, so windows follow the time line.
    // WAV keeps every channel as it is and says how many there are.
    return {"-map", "0:a:" + std::to_string(audio_stream) + (stream_optional ? "?" : ""), "-af",
            "aresample=" + std::to_string(kDecodedSoundRateHz) + ":async=1:first_pts=0", "-map_metadata", "-1",
            "-bitexact", "-c:a", "pcm_f32le", "-f", "wav", "-"};
}

void keepDecodedSound(const std::string& path, int audio_stream, std::string wav) {
    kept_sounds.keep(soundKeyOf(path, audio_stream), std::move(wav));
}

DecodedSound decodedSound(const std::string& path, int audio_stream) {
    DecodedSound sound;
    const std::string key = soundKeyOf(path, audio_stream);
    if (std::shared_ptr<const std::string> kept = kept_sounds.find(key)) {
        sound.ok = true;
        sound.wav = std::move(kept);
        return sound;
    }
    QStringList args{"-hide_banner", "-nostdin", "-v", "error", "-filter_threads", "1", "-threads", "1",
                     "-i", QString::fromStdString(path)};
    for (const std::string& a : decodedSoundOutputArgs(audio_stream)) args << QString::fromStdString(a);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", args);
    if (!ffmpeg.waitForStarted(120000) || !ffmpeg.waitForFinished(600000) ||
        ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        sound.error = "ffmpeg could not decode audio stream " + std::to_string(audio_stream) + " of " + path + ": " +
                      ffmpeg.readAllStandardError().toStdString();
        return sound;
    }
    sound.ok = true;
    sound.wav = std::make_shared<const std::string>(ffmpeg.readAllStandardOutput().toStdString());
    kept_sounds.keep(key, sound.wav);
    return sound;
}

}  // namespace kestrel::test
