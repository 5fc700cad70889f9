#include "tests/support/dvd_title_media.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {
namespace {

// File n of the title: the program stream is coded on one thread (the same bytes on every
// machine), then cut into files by the segment muxer keeping its times.
std::string titleFileCommand(int n) {
    return "sh -c 'd=$(mktemp -d) && "
           "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i testsrc2=size=352x288:rate=25:duration=8 "
           "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*(200*t+150*t*t)):s=48000:d=8\" -ac 2 -c:v mpeg2video -threads 1 "
           "-b:v 2M -maxrate 4M -bufsize 1835008 -g 12 -bf 2 -flags +ilme+ildct -top 1 -aspect 4:3 -c:a ac3 -b:a 192k "
           "-f vob $d/title.vob && "
           "ffmpeg -hide_banner -v error -nostdin -copyts -i $d/title.vob -map 0 -c copy -f segment -segment_times 4 "
           "-segment_format vob -reset_timestamps 0 -segment_start_number 1 $d/VTS_01_%d.VOB && "
           "cp $d/VTS_01_" +
           std::to_string(n) + ".VOB \"$0\"; r=$?; rm -rf $d; exit $r'";
}

}  // namespace

DvdTitle dvdTitleInTwoFiles(const TempDir& dir) {
    DvdTitle title;
    title.first = dir.file("VTS_01_1.VOB");
    title.second = dir.file("VTS_01_2.VOB");
    title.whole = dir.file("title.vob");
    makeByCommand(titleFileCommand(1), title.first);
    makeByCommand(titleFileCommand(2), title.second);
    writeBytes(title.whole, readBytes(title.first) + readBytes(title.second));
    return title;
}

}  // namespace kestrel::test
