/*
 * Makes two clips whose pictures stay up for uneven times, each by one ffmpeg command handed to
 * makeByCommand with a path in the test's folder. Both are coded with a variable frame rate, so a
 * held picture is one long picture and not many copies.
 */
#include "tests/support/held_pictures_media.h"

#include "tests/support/media_fixtures.h"
#include "tests/support/temp_dir.h"

namespace kestrel::test {

std::string screenRecording(const TempDir& dir, const std::string& extension) {
    // testsrc2 at 10 a second gives each picture; each is put at its tick of 1/60 s.
    const std::string command =
        "ffmpeg -hide_banner -v error -nostdin -y -f lavfi -i \"testsrc2=s=320x180:r=10,trim=end_frame=146,settb=1/60,"
        "setpts='if(lt(N\\,60)\\,2*N\\,if(lt(N\\,61)\\,120\\,if(lt(N\\,121)\\,299+N\\,if(lt(N\\,122)\\,420\\,"
        "if(lt(N\\,125)\\,600+60*(N-122)\\,if(lt(N\\,126)\\,780\\,1080+6*(N-126)))))))'\" "
        "-f lavfi -i \"aevalsrc='0.4*sin(2*PI*(150*t+20*t*t))':s=48000:d=20\" -fps_mode vfr -c:v libx264 -preset veryfast "
        "-pix_fmt yuv420p -c:a aac -t 20";
    const std::string path = dir.file("screen." + extension);
    makeByCommand(command, path);
    return path;
}

std::string eightHeldPictures(const TempDir& dir) {
    // The pictures and the list are made in a folder of the command's own, removed after it.
    const std::string command =
        "sh -c 'd=$(mktemp -d) && i=0 && for c in black white red lime blue yellow gray purple; do "
        "ffmpeg -v error -nostdin -f lavfi -i color=c=$c:s=160x120 -frames:v 1 $d/p$i.png || exit 1; i=$((i+1)); done && "
        "printf \"file p0.png\\nduration 0.5\\nfile p1.png\\nduration 0.5\\nfile p2.png\\nduration 4\\nfile p3.png\\n"
        "duration 0.5\\nfile p4.png\\nduration 0.5\\nfile p5.png\\nduration 3\\nfile p6.png\\nduration 0.5\\n"
        "file p7.png\\nduration 2.5\\nfile p7.png\\n\" > $d/list.txt && "
        "ffmpeg -v error -nostdin -y -f concat -i $d/list.txt -f lavfi -i sine=f=440:d=13 -fps_mode vfr -c:v libx264 "
        "-x264-params bframes=0 -pix_fmt yuv420p -c:a aac -t 12.05 \"$0\"; r=$?; rm -rf $d; exit $r'";
    const std::string path = dir.file("eight.mkv");
    makeByCommand(command, path);
    return path;
}

}  // namespace kestrel::test
