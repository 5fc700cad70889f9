/*
 * Decides whether a subtitle file can be drawn, going from cheap tests to dear ones: extension,
 * file type, size, then a read of the whole content. The bytes are turned into UTF-8 first, so the
 * line walk and its length limit see one encoding whatever the file uses. The walk carries a cue
 * count, the tag depth of the current cue and flags for what it has met, and the first limit
 * passed ends it with a verdict. Only when the walk finishes do the flags tell whether there was a
 * cue at all.
 */
#include "engine/core/subtitle/subtitle_check.h"

#include "engine/core/subtitle/subtitle_charset.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace kestrel::engine {

namespace {

// The size of the code picks one to four bytes, the lead byte carrying the top bits: 0x20AC
// becomes E2 82 AC.
void appendUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | (code >> 6)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | (code >> 12)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | (code >> 18)));
        out->push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

// Starts at from, which the caller sets past the byte-order mark, and drops an odd byte at the
// end, since a unit needs two.
std::string utf16ToUtf8(const std::string& bytes, size_t from, bool little_endian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](size_t i) {
        const unsigned a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return little_endian ? (b << 8 | a) : (a << 8 | b);
    };
    for (size_t i = from; i + 1 < bytes.size(); i += 2) {
        unsigned code = unit(i);
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size()) {
            const unsigned low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half of a pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of i keeps the low half from being read again as a unit.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        appendUtf8(code, &out);
    }
    return out;
}

// Windows-1252: Latin-1 but for the printable letters it puts in 0x80..0x9F.
std::string windows1252ToUtf8(const std::string& bytes) {
    static const unsigned kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const unsigned code = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table (0x80 becomes 0x20AC); elsewhere the byte is its
        // own code point. Bytes the table has no letter for become 0xFFFD.
        appendUtf8(code >= 0x80 && code < 0xA0 ? kHigh[code - 0x80] : code, &out);
    }
    return out;
}

// The file's text as UTF-8, read the way the subtitle renderer is told to read it.
std::string textAsUtf8(const std::string& bytes) {
    auto startsWith = [&bytes](const char* mark, size_t n) { return bytes.compare(0, n, mark, n) == 0; };
    if (startsWith("\xEF\xBB\xBF", 3)) return bytes.substr(3);
    if (startsWith("\xFF\xFE", 2)) return utf16ToUtf8(bytes, 2, true);
    if (startsWith("\xFE\xFF", 2)) return utf16ToUtf8(bytes, 2, false);
    return isValidUtf8(bytes) ? bytes : windows1252ToUtf8(bytes);
}

std::string lowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/film" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

std::string trimmed(const std::string& line) {
    size_t a = 0, b = line.size();
    while (a < b && std::isspace(static_cast<unsigned char>(line[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(line[b - 1]))) --b;
    return line.substr(a, b - a);
}

// "h:mm:ss,mmm" (or with a point) at `at`; moves `at` past it.
bool readClock(const std::string& s, size_t& at) {
    // Takes up to most digits and fails below least. It leaves at where it stopped even then, so a
    // failed readClock has moved at too.
    auto digits = [&](size_t least, size_t most) {
        size_t n = 0;
        while (at < s.size() && n < most && std::isdigit(static_cast<unsigned char>(s[at]))) ++at, ++n;
        return n >= least;
    };
    auto sign = [&](auto accept) {
        if (at >= s.size() || !accept(s[at])) return false;
        ++at;
        return true;
    };
    return digits(1, 2) && sign([](char c) { return c == ':'; }) && digits(2, 2) && sign([](char c) { return c == ':'; }) &&
           digits(2, 2) && sign([](char c) { return c == ',' || c == '.'; }) && digits(1, 3);
}

bool isSrtTiming(const std::string& line) {
    size_t at = 0;
    while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
    if (!readClock(line, at)) return false;
    while (at < line.size() && line[at] == ' ') ++at;
    // Here at is no more than the line's length, so compare cannot throw; at the very end it
    // compares an empty piece and fails.
    if (line.compare(at, 3, "-->") != 0) return false;
    at += 3;
    while (at < line.size() && line[at] == ' ') ++at;
    // What follows the second clock is not looked at, so a timing line may carry more after it.
    return readClock(line, at);
}

bool isEventsHeading(const std::string& line) {
    std::string t = trimmed(line);
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return t == "[events]";
}

// "Dialogue:", spaces allowed before the colon.
bool isDialogue(const std::string& line) {
    const std::string t = trimmed(line);
    // The case must match here, while isEventsHeading takes either.
    if (t.compare(0, 8, "Dialogue") != 0) return false;
    size_t at = 8;
    while (at < t.size() && (t[at] == ' ' || t[at] == '\t')) ++at;
    return at < t.size() && t[at] == ':';
}

SubtitleVerdict refused(SubtitleProblem problem, const char* reason) { return SubtitleVerdict{problem, reason}; }

}  // namespace

SubtitleVerdict checkSubtitleFile(const std::string& path, const SubtitleLimits& limits) {
    const std::string ext = lowerExtension(path);
    const bool srt = ext == "srt";
    if (!srt && ext != "ass" && ext != "ssa") return refused(SubtitleProblem::WrongType, "not an srt, ass or ssa file");
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return refused(SubtitleProblem::Unreadable, "not a regular file");
    // Before the buffer is allocated, so the limit also bounds the memory taken for the bytes.
    if (info.st_size > limits.max_file_bytes) return refused(SubtitleProblem::TooLarge, "file too large for a subtitle");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return refused(SubtitleProblem::Unreadable, "cannot be read");
    std::string bytes(static_cast<size_t>(info.st_size), '\0');
    // An empty file skips the read and ends as NoCue; a file that shrank since stat comes up short
    // and is refused.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return refused(SubtitleProblem::Unreadable, "cannot be read");

    const std::string text = textAsUtf8(bytes);
    int64_t cues = 0;
    int depth = 0;             // tags open in the current cue (SubRip's <b>, <i>, <font> ...)
    bool timed = false, events = false, dialogue = false;
    size_t start = 0;
    // The <= gives an empty text one pass; the break at the bottom ends the walk after the last
    // line, with or without a newline.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (srt) {
            if (isSrtTiming(line)) {
                // Checked here because the continue below skips the common length test.
                if (int64_t(line.size()) > limits.max_line_bytes)
                    return refused(SubtitleProblem::LineTooLong, "a subtitle line is too long");
                timed = true;
                depth = 0;
                // Raised before the comparison, so exactly max_cues cues pass and one more is
                // refused.
                if (++cues > limits.max_cues) return refused(SubtitleProblem::TooManyCues, "too many subtitle cues");
                continue;
            }
            // A blank line ends a cue, so tags left open do not add up from cue to cue.
            if (trimmed(line).empty()) depth = 0;
            // Before the line's length: thousands of nested tags make a long line, and the depth
            // is what the renderer cannot take.
            for (size_t i = 0; i + 1 < line.size(); ++i) {
                if (line[i] != '<') continue;
                // A closing tag lowers the depth whatever its name, but not below zero. A "<"
                // opens a tag only right before a letter, so "a < b" does not count.
                if (line[i + 1] == '/') depth = std::max(0, depth - 1);
                else if (std::isalpha(static_cast<unsigned char>(line[i + 1])) && ++depth > limits.max_tag_depth)
                    return refused(SubtitleProblem::TagsTooDeep, "subtitle tags nested too deep");
            }
        }
        if (int64_t(line.size()) > limits.max_line_bytes) return refused(SubtitleProblem::LineTooLong, "a subtitle line is too long");
        if (!srt) {
            if (isEventsHeading(line)) events = true;
            if (isDialogue(line)) {
                dialogue = true;
                if (++cues > limits.max_cues) return refused(SubtitleProblem::TooManyCues, "too many subtitle cues");
            }
        }
        if (end == text.size()) break;
    }
    // An ass or ssa file needs both the heading and a Dialogue line; for srt one timing line is
    // enough.
    const bool has_cue = srt ? timed : events && dialogue;
    if (!has_cue) return refused(SubtitleProblem::NoCue, "no subtitle cue in it");
    return {};
}

}  // namespace kestrel::engine
