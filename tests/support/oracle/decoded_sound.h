#pragma once
// One audio stream of a file as the sound checks read it: decoded by the ffmpeg command line at
// 48 kHz on the stream's time line (a late start or a gap is silence), as a WAV stream. A test
// judging an output asks the decode check, then the levels in 100 ms and in 10 ms windows, of
// the same bytes: the decode is kept in this process for the last few files, by their path,
// size, inode and change times, so a file written again is decoded again.
#include <memory>
#include <string>
#include <vector>

namespace kestrel::test {

constexpr int kDecodedSoundRateHz = 48000;

struct DecodedSound {
    bool ok = false;
    std::shared_ptr<const std::string> wav;  // the WAV stream ffmpeg wrote, shared with the kept decode
    std::string error;  // why it could not be decoded, with what ffmpeg printed
};

// ffmpeg's output options that write the stream (numbered among the file's audio streams) as
// the sound checks read it, to stdout; the input options they go with are -threads 1 and
// -filter_threads 1.
std::vector<std::string> decodedSoundOutputArgs(int audio_stream, bool stream_optional = false);

// The stream decoded: the kept decode of the same bytes, else a run of ffmpeg (kept when clean).
DecodedSound decodedSound(const std::string& path, int audio_stream);

// Keeps a clean decode another run made (the decode check's) for the checks that follow.
void keepDecodedSound(const std::string& path, int audio_stream, std::string wav);

}  // namespace kestrel::test
