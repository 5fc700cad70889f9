/*
 * Runs ffmpeg's idet over a whole file and parses the multi-frame line from its output into four
 * counts. A result is usable only when error is empty, as a failed parse may have filled some of
 * the counts.
 */
#include "tests/support/oracle/field_detection.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"

#include <cstdio>

namespace kestrel::test {

std::string FieldDetection::describe() const {
    if (!error.empty()) return error;
    return "idet: top first " + std::to_string(top_first) + ", bottom first " + std::to_string(bottom_first) +
           ", progressive " + std::to_string(progressive) + ", undetermined " + std::to_string(undetermined);
}

FieldDetection detectFields(const std::string& path) {
    FieldDetection found;
    std::string printed;
    // idet says its counts at the info level, when the stream ends.
    const int rc = runCommand(
        commandLine("ffmpeg", {"-hide_banner", "-nostdin", "-i", path, "-map", "0:v:0", "-vf", "idet", "-f", "null", "-"}),
        &printed);
    // The last summary in the output is taken. A space in the sscanf format matches any run of
    // blanks, so padded figures are read too, and all four must be found.
    const size_t at = printed.rfind("Multi frame detection:");
    // "TFF: 75 BFF: 0 Progressive: 0 Undetermined: 0"
    const bool read = rc == 0 && at != std::string::npos &&
                      std::sscanf(printed.c_str() + at, "Multi frame detection: TFF: %d BFF: %d Progressive: %d Undetermined: %d",
                                  &found.top_first, &found.bottom_first, &found.progressive, &found.undetermined) == 4;
    if (!read) found.error = "ffmpeg's idet gave no counts for " + path + ": " + printed.substr(0, 2000);
    return found;
}

}  // namespace kestrel::test
