#include "tests/support/oracle/decoded_sound.h"

#include "tests/support/recipe_cache.h"

#include <QProcess>
#include <QStringList>
#include <deque>
#include <mutex>

namespace kestrel::test {
namespace {

// A few files' sound: the checks of one output follow each other; a 16 s stereo stream is 6 MB.
constexpr size_t kKeptSoundFiles = 4;

struct KeptSoundFile {
    std::string key;
    std::string wav;
};

std::mutex kept_sounds_mutex;
std::deque<KeptSoundFile> kept_sounds;

std::string soundKeyOf(const std::string& path, int audio_stream) {
    const std::string identity = fileIdentity(path);
    return identity.empty() ? std::string() : identity + "|audio " + std::to_string(audio_stream);
}

void keepSound(const std::string& key, const std::string& wav) {
    if (key.empty()) return;
    const std::lock_guard<std::mutex> lock(kept_sounds_mutex);
    for (auto it = kept_sounds.begin(); it != kept_sounds.end(); ++it)
        if (it->key == key) {
            kept_sounds.erase(it);
            break;
        }
    kept_sounds.push_front({key, wav});
    while (kept_sounds.size() > kKeptSoundFiles) kept_sounds.pop_back();
}

}  // namespace

std::vector<std::string> decodedSoundOutputArgs(int audio_stream, bool stream_optional) {
    // aresample pads a late start and fills gaps with silence, so windows follow the time line.
    // WAV keeps every channel as it is and says how many there are.
    return {"-map", "0:a:" + std::to_string(audio_stream) + (stream_optional ? "?" : ""), "-af",
            "aresample=" + std::to_string(kDecodedSoundRateHz) + ":async=1:first_pts=0", "-map_metadata", "-1",
            "-bitexact", "-c:a", "pcm_f32le", "-f", "wav", "-"};
}

void keepDecodedSound(const std::string& path, int audio_stream, const std::string& wav) {
    keepSound(soundKeyOf(path, audio_stream), wav);
}

DecodedSound decodedSound(const std::string& path, int audio_stream) {
    DecodedSound sound;
    const std::string key = soundKeyOf(path, audio_stream);
    if (!key.empty()) {
        const std::lock_guard<std::mutex> lock(kept_sounds_mutex);
        for (const KeptSoundFile& k : kept_sounds)
            if (k.key == key) {
                sound.ok = true;
                sound.wav = k.wav;
                return sound;
            }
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
    sound.wav = ffmpeg.readAllStandardOutput().toStdString();
    keepSound(key, sound.wav);
    return sound;
}

}  // namespace kestrel::test
