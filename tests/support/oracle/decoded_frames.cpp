/*
 * Hands out a file's decoded pictures one at a time from a YUV4MPEG stream. The DecodedFrames
 * constructor looks for that stream in the ones kept in memory, then in the fixture cache, and
 * only then starts ffmpeg with a pipe. Each source ends up in fd_, so next reads the header, frame
 * markers and planes the same way for all. pid_ is above 0 only while a started ffmpeg has yet to
 * be reaped: finish does that when reading ends, notes problems and caches a clean stream, and the
 * destructor does it for a reader that stops early.
 */
#include "tests/support/oracle/decoded_frames.h"

#include "tests/support/oracle/decoder_notes.h"
#include "tests/support/oracle/recently_decoded.h"
#include "tests/support/recipe_cache.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawnp takes the environment as an argument; this hands ffmpeg the variables of the test
// process.
extern char** environ;

namespace kestrel::test {
namespace {

// Limits one wait for ffmpeg's next bytes, in milliseconds. The wait starts anew with each refill,
// so it bounds a stall and not the whole decode.
constexpr int kWaitMs = 120000;
constexpr size_t kBufferBytes = 64 * 1024;

// Streams of frames scaled to at most this many pixels (the thumbnails that map frames to
// source frames) are small enough to keep: the same source is mapped by many tests.
constexpr int kLargestCachedPicture = 128 * 96;

std::string decodedSecondsText(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", s);
    return text;
}

// Microseconds for ffmpeg's -ss and -t, where the three decimals used in messages would move the
// cut: 1/30 s is 0.033333 here and 0.033 there.
std::string fixed6(double s) {
    char text[48];
    std::snprintf(text, sizeof text, "%.6f", s);
    return text;
}

std::string joined(const std::vector<std::string>& parts, char between) {
    std::string text;
    for (size_t i = 0; i < parts.size(); ++i) text += (i ? std::string(1, between) : std::string()) + parts[i];
    return text;
}

std::string replacedAll(std::string text, const std::string& what, const std::string& with) {
    // An empty text is found at every position, so the loop below would not end. Stepping over
    // each replacement keeps it from being searched again.
    if (what.empty()) return text;
    for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size()) text.replace(at, what.size(), with);
    return text;
}

// Rewinds first, because earlier writes leave the offset at the end, and leaves it at the end
// again. A bad descriptor gives an empty text, and a read error gives what came before it.
std::string readWhole(int fd) {
    std::string text;
    if (fd < 0 || ::lseek(fd, 0, SEEK_SET) < 0) return text;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, size_t(n));
    }
    return text;
}

// One write may take only part of the bytes, hence the loop. The result of close counts too, as a
// file system may report a failed write only there. On false a partial file can remain at path.
bool writeWhole(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace

std::string FrameSource::describe() const {
    std::string text = path;
    if (video_stream != 0) text += " video stream " + std::to_string(video_stream);
    if (start_s >= 0) text += " from " + decodedSecondsText(start_s) + " s";
    if (duration_s > 0) text += " for " + decodedSecondsText(duration_s) + " s";
    if (first_frame > 0 || end_frame >= 0) {
        text += " frames " + std::to_string(first_frame) + "-";
        text += end_frame >= 0 ? std::to_string(end_frame - 1) : std::string("end");
    }
    if (!filter.empty()) text += " through " + filter;
    return text;
}

// end_frame is exclusive: 10 and 20 mean frames 10 to 19. A negative end_frame leaves the range
// open.
FrameSource framesOf(const std::string& path, int first_frame, int end_frame) {
    FrameSource s(path);
    s.first_frame = first_frame;
    s.end_frame = end_frame;
    return s;
}

FrameSource timeRangeOf(const std::string& path, double start_s, double duration_s) {
    FrameSource s(path);
    s.start_s = start_s;
    s.duration_s = duration_s;
    return s;
}

// Planes lie back to back without padding, in the order next reads them. If plane 0 is 128x96 and
// plane 1 is 64x48, plane 2 starts at 12288 + 3072 = 15360.
const uint8_t* Picture::plane(int index) const {
    size_t offset = 0;
    for (int p = 0; p < index; ++p) offset += size_t(planeWidth(p)) * size_t(planeHeight(p));
    return bytes.data() + offset;
}

// The list stops short of the output name, which decodeArgs adds as "-". It is also part of the
// key of a kept stream, so a stream is shared only when all these options match.
std::vector<std::string> decodedFramesOutputArgs(const FrameSource& source, const std::string& pixel_format,
                                                 int width, int height, const std::string& scale_flags) {
    // The capital V leaves out attached pictures such as cover art, so they do not shift the
    // stream number.
    std::vector<std::string> args{"-map", "0:V:" + std::to_string(source.video_stream)};
    // The order matters: select sees the frames before source.filter can drop or add any, and
    // format comes last so that no earlier filter changes the pixel format handed out. Frames 10
    // to 20 become select=between(n\,10\,19), the commas escaped so that they do not split the
    // filter chain.
    std::vector<std::string> filters;
    // Frame numbers count decoded frames in presentation order, as select's n does.
    if (source.end_frame >= 0)
        filters.push_back("select=between(n\\," + std::to_string(source.first_frame) + "\\," + std::to_string(source.end_frame - 1) + ")");
    else if (source.first_frame > 0)
        filters.push_back("select=gte(n\\," + std::to_string(source.first_frame) + ")");
    if (!source.filter.empty()) filters.push_back(source.filter);
    if (width > 0 && height > 0)
        filters.push_back("scale=" + std::to_string(width) + ":" + std::to_string(height) + ":flags=" + scale_flags);
    filters.push_back("format=" + pixel_format);
    args.insert(args.end(), {"-vf", joined(filters, ',')});
    // Lets ffmpeg stop after the last wanted frame instead of decoding the rest: a range of 10 to
    // 20 asks for 10 frames.
    if (source.end_frame >= 0)
        args.insert(args.end(), {"-frames:v", std::to_string(std::max(0, source.end_frame - source.first_frame))});
    // Every decoded frame once, whatever its time stamp: no frame is dropped or repeated.
    args.insert(args.end(), {"-fps_mode", "passthrough", "-strict", "-1", "-f", "yuv4mpegpipe"});
    return args;
}

namespace {

// Streams another run decoded along the way, by the file's identity and the output options.
RecentlyDecoded kept_streams(4);

std::string keptStreamKey(const std::string& path, const std::vector<std::string>& output_args) {
    const std::string identity = fileIdentity(path);
    // Without an identity the key is empty, as the options alone would be the same for different
    // files.
    return identity.empty() ? std::string() : identity + "\n" + joined(output_args, '\n');
}

// A memory file holding a kept stream, read like ffmpeg's pipe; -1 when none is kept.
int keptStreamFile(const std::string& key) {
    // The shared pointer holds the bytes through the copy, even if kept_streams lets go of them
    // meanwhile.
    const std::shared_ptr<const std::string> y4m = kept_streams.find(key);
    if (!y4m) return -1;
    const int fd = ::memfd_create("kept-frames", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t done = 0;
    while (done < y4m->size()) {
        const ssize_t n = ::write(fd, y4m->data() + done, y4m->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    // A partial copy would look like a stream cut short, so it is given up and the caller turns to
    // its next source. The rewind puts the first read at the header.
    if (done != y4m->size() || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void keepDecodedFrames(const std::string& path, const std::vector<std::string>& output_args, std::string y4m) {
    // An empty stream, if kept, would later stand in for a real decode and yield no frames.
    if (y4m.empty()) return;
    kept_streams.keep(keptStreamKey(path, output_args), std::move(y4m));
}

namespace {

// The whole command line's arguments that decode source's frames.
std::vector<std::string> decodeArgs(const FrameSource& source, const std::vector<std::string>& output_args) {
    // One thread each: for test-sized media, starting threads costs more than they save.
    std::vector<std::string> args{"-hide_banner", "-nostdin", "-v", "error", "-filter_threads", "1", "-threads", "1"};
    // Before -i these options apply to the input, so the frame numbers that select sees count from
    // the start time and not from the start of the file.
    if (source.start_s >= 0) args.insert(args.end(), {"-ss", fixed6(source.start_s)});
    if (source.duration_s > 0) args.insert(args.end(), {"-t", fixed6(source.duration_s)});
    args.insert(args.end(), {"-i", source.path});
    args.insert(args.end(), output_args.begin(), output_args.end());
    args.push_back("-");
    return args;
}

// The fixture cache's recipe for a clean decode's stream, by the file's content; empty for
// pictures too large to keep or a file that cannot be read.
std::string cachedStreamRecipe(const FrameSource& source, const std::vector<std::string>& args, int width, int height) {
    // A width or height of 0 leaves the picture unscaled, its size unknown before decoding. 128x96
    // = 12288 pixels is still kept, 160x90 = 14400 is not.
    if (width <= 0 || height <= 0 || width * height > kLargestCachedPicture) return {};
    const std::string content = fileContentKey(source.path);
    if (content.empty()) return {};
    std::vector<std::string> shown;
    // With the path replaced, the same content under another path gives the same recipe and shares
    // the cached stream.
    for (const std::string& arg : args) shown.push_back(replacedAll(arg, source.path, "{}"));
    return "frames\n" + joined(shown, '\n') + "\n" + content;
}

// The key of a kept stream holds the output options but not -ss and -t, so a source with a start
// or duration must not use one. A frame range or filter is part of the key already.
bool wholeFile(const FrameSource& source) { return source.start_s < 0 && source.duration_s <= 0; }

}  // namespace

DecodedFrames::DecodedFrames(const FrameSource& source, const std::string& pixel_format, int width, int height,
                             const std::string& scale_flags)
    : buffer_(kBufferBytes), what_(source.describe()) {
    const std::vector<std::string> output_args =
        decodedFramesOutputArgs(source, pixel_format, width, height, scale_flags);
    // A whole file's stream that a run for another check decoded with the same options.
    std::vector<std::string> args = decodeArgs(source, output_args);
    if (wholeFile(source)) {
        fd_ = keptStreamFile(keptStreamKey(source.path, output_args));
        if (fd_ >= 0) {
            // Kept in the fixture cache as this decode's own stream would be, for later processes.
            const std::string recipe = cachedStreamRecipe(source, args, width, height);
            if (!recipe.empty() && madeFixture(recipe, "y4m").empty()) {
                try {
                    const std::string stream = readWhole(fd_);
                    cachedFixture(recipe, "y4m", [&stream](const std::string& into) {
                        if (!writeWhole(into, stream)) throw std::runtime_error("cannot keep decoded frames in " + into);
                    });
                } catch (const std::exception&) {
                    // Not kept: a later process decodes the file again.
                }
            }
            // Reading the stream for the cache left the offset at its end, and next needs it at
            // the header. If the rewind fails, the other sources below are tried.
            if (::lseek(fd_, 0, SEEK_SET) == 0) return;
            ::close(fd_);
            fd_ = -1;
        }
    }
    // While cache_recipe_ is set, readBytes records what it reads and finish stores it. A hit
    // clears it, so a stream from the cache is not written back.
    cache_recipe_ = cachedStreamRecipe(source, args, width, height);
    if (!cache_recipe_.empty()) {
        const std::string made = madeFixture(cache_recipe_, "y4m");
        if (!made.empty()) fd_ = ::open(made.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0) {
            cache_recipe_.clear();
            return;
        }
    }

    // Messages go to an unnamed file rather than a pipe: ffmpeg never waits on a full pipe of
    // messages while this side waits for frames.
    printed_fd_ = ::memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    // Close-on-exec keeps other children of this process from holding the pipe open, which would
    // hide its end. ffmpeg gets its own copies through the dup2 actions below, and this side
    // closes the write end after the spawn for the same reason.
    int out[2] = {-1, -1};
    if (printed_fd_ < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        problem_ = "cannot start ffmpeg to decode " + what_ + ": " + std::strerror(errno);
        finished_ = true;
        return;
    }
    // These pointers lead into args, which must stay unchanged until posix_spawnp returns.
    std::vector<char*> argv;
    static char program[] = "ffmpeg";
    argv.push_back(program);
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, printed_fd_, 2);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        // posix_spawnp returns its error number instead of setting errno, so rc is what gets
        // explained.
        problem_ = "cannot start ffmpeg to decode " + what_ + ": " + std::strerror(rc);
        finished_ = true;
        return;
    }
    pid_ = int(pid);
    fd_ = out[0];
}

DecodedFrames::~DecodedFrames() {
    stopProcess();
    if (fd_ >= 0) ::close(fd_);
    if (printed_fd_ >= 0) ::close(printed_fd_);
}

void DecodedFrames::stopProcess() {
    if (pid_ <= 0) return;
    // Closing the pipe ends a decode nobody reads; a stuck one is killed.
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as closed, so that the destructor does not close that number a second
    // time.
    fd_ = -1;
    int status = 0;
    // A result of 0 means the process still runs. After the kill, the blocking wait reaps it, so
    // no zombie stays behind.
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = 0;
}

// Call it only when the buffer is used up, as it discards what is left there. The end of the
// stream, a read error and a timeout all give false.
bool DecodedFrames::refill() {
    if (fd_ < 0) return false;
    buffer_begin_ = buffer_end_ = 0;
    for (;;) {
        // Only a running ffmpeg can keep the reader waiting; kept and cached streams are plain
        // files and need no poll.
        if (pid_ > 0) {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, kWaitMs);
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) return false;  // ffmpeg wrote nothing for two minutes
        }
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer_end_ = size_t(n);
        return true;
    }
}

// Gathers n bytes over as many refills as it takes. On false, into may already hold part of them.
bool DecodedFrames::readBytes(uint8_t* into, int64_t n) {
    int64_t got = 0;
    while (got < n) {
        if (buffer_begin_ == buffer_end_ && !refill()) return false;
        const size_t take = std::min(size_t(n - got), buffer_end_ - buffer_begin_);
        std::memcpy(into + got, buffer_.data() + buffer_begin_, take);
        // Header, markers and planes all pass through here, so recorded_ becomes an exact copy of
        // the stream as far as it was consumed.
        if (!cache_recipe_.empty()) recorded_.append(buffer_.data() + buffer_begin_, take);
        buffer_begin_ += take;
        got += int64_t(take);
    }
    return true;
}

bool DecodedFrames::readLine(std::string& line) {
    line.clear();
    char c = 0;
    // The limit stops a stream without line breaks from growing the text endlessly. On false, line
    // keeps the characters read so far, which next uses to judge how the stream ended.
    while (line.size() < 4096) {
        if (!readBytes(reinterpret_cast<uint8_t*>(&c), 1)) return false;
        if (c == '\n') return true;
        line += c;
    }
    return false;
}

bool DecodedFrames::readHeader() {
    header_read_ = true;
    std::string line;
    if (!readLine(line) || line.rfind("YUV4MPEG2", 0) != 0) return false;
    // A YUV4MPEG header without a C tag means 4:2:0.
    std::string colour = "420";
    size_t at = 0;
    while ((at = line.find(' ', at)) != std::string::npos) {
        ++at;
        const char tag = at < line.size() ? line[at] : 0;
        // In "YUV4MPEG2 W128 H96", at stands on the W and the value runs to the next space, giving
        // 128. For the last tag find returns npos, and substr takes the rest of the line.
        const std::string value = line.substr(at + 1, line.find(' ', at) - at - 1);
        if (tag == 'W') width_ = std::stoi(value);
        if (tag == 'H') height_ = std::stoi(value);
        if (tag == 'C') colour = value;
    }
    if (colour.rfind("mono", 0) == 0) plane_count_ = 1;
    else if (colour.rfind("420", 0) == 0) plane_count_ = 3;
    else problem_ = "unexpected YUV4MPEG colour space " + colour + " for " + what_;
    return plane_count_ > 0 && width_ > 0 && height_ > 0;
}

// Further calls do nothing. The pipe is closed before the wait, since an ffmpeg still writing
// could block on a full pipe while this side waits for it to exit.
void DecodedFrames::finish() {
    if (finished_) return;
    finished_ = true;
    if (pid_ <= 0) return;  // a cached stream: its decode was clean
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = 0;
    const std::string printed = withoutDecoderNotes(readWhole(printed_fd_));
    // A signal counts as a failure like a non-zero exit code. Messages are judged apart from it,
    // because ffmpeg can report a damaged frame and still exit with 0.
    const bool failed = waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    if (failed || !printed.empty())
        problem_ += (problem_.empty() ? "" : "; ") + std::string("ffmpeg decoding ") + what_ +
                    (failed ? " failed" : " printed") + (printed.empty() ? std::string() : ": " + printed);
    // Kept only when ffmpeg ended cleanly and the whole stream was read.
    if (!cache_recipe_.empty() && problem_.empty() && ended_between_frames_ && count_ > 0) {
        try {
            cachedFixture(cache_recipe_, "y4m", [this](const std::string& into) {
                if (!writeWhole(into, recorded_)) throw std::runtime_error("cannot keep decoded frames in " + into);
            });
        } catch (const std::exception&) {
            // Not kept: the next decode of the file runs ffmpeg again.
        }
    }
    recorded_.clear();
}

// Returns false both at the end and on a problem, and stays false from then on. The first call
// also reads the stream header.
bool DecodedFrames::next(Picture& picture) {
    if (finished_) return false;
    if (!header_read_ && !readHeader()) {
        finish();
        return false;
    }
    std::string line;
    if (!readLine(line) || line.rfind("FRAME", 0) != 0) {
        // An empty line means that the stream stopped right after a whole frame. Part of a marker,
        // or any other text, keeps finish from caching it.
        ended_between_frames_ = line.empty();
        finish();
        return false;
    }
    picture.width = width_;
    picture.height = height_;
    picture.plane_count = plane_count_;
    size_t size = 0;
    for (int p = 0; p < plane_count_; ++p) size += size_t(picture.planeWidth(p)) * size_t(picture.planeHeight(p));
    // The bytes are overwritten in place, so a picture passed in again loses its last frame and
    // pointers from plane may dangle.
    picture.bytes.resize(size);
    if (!readBytes(picture.bytes.data(), int64_t(size))) {
        // count_ holds the whole frames so far, so after five of them the broken one is called
        // frame 5, counting from 0. Setting problem_ before finish keeps the stream out of the
        // cache.
        problem_ = "frame " + std::to_string(count_) + " of " + what_ + " is cut short";
        finish();
        return false;
    }
    ++count_;
    return true;
}

// The result includes frames that next already handed out: 3 read before and 7 skipped here give
// 10. Reading to the end also lets finish run its checks and cache the stream.
int DecodedFrames::countToEnd() {
    Picture skipped;
    while (next(skipped)) {
    }
    return count_;
}

}  // namespace kestrel::test
