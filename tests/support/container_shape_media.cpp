/*
 * Builds the clip in two ffmpeg runs, an encode and then a stream copy, inside a callback given to
 * the fixture cache; a failing run throws out of it.
 */
#include "tests/support/container_shape_media.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/oracle/command_line.h"
#include "tests/support/recipe_cache.h"

#include <cstdio>
#include <stdexcept>

namespace kestrel::test {
namespace {

void run(const std::string& command) {
    std::string printed;
    if (runCommand(command, &printed) != 0) throw std::runtime_error(command + ": " + printed);
}

}  // namespace

std::string containerShapedClip(const std::string& extension) {
    const std::string ffmpeg = "ffmpeg -hide_banner -v error -nostdin -y ";
    const std::string coding = ffmpeg +
                               "-f lavfi -i testsrc2=size=360x288:rate=25:duration=2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 "
                               "-c:v libx264 -preset ultrafast -g 10 -c:a aac";
    const std::string copy = "-c copy -aspect 16:9";
    return cachedFixture(coding + " | " + copy, extension, [&](const std::string& into) {
        // The extension comes last because ffmpeg picks the container from it.
        const std::string coded = into + ".coded." + extension;
        run(coding + " " + shellQuoted(coded));
        // Copying leaves the coded H.264 as it is, so -aspect reaches only the container; given to
        // the encode, it would be written into the stream too.
        run(ffmpeg + "-i " + shellQuoted(coded) + " " + copy + " " + shellQuoted(into));
        std::remove(coded.c_str());
    });
}

}  // namespace kestrel::test
