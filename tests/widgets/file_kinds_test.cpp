// File kinds compare the whole lower-cased extension.
#include "widgets/dialogs/file_kinds.h"

#include <gtest/gtest.h>

namespace {

TEST(FileKinds, ListsAreSplitFromTheirDottedForm) {
    const QStringList video = kestrel::widgets::videoFileTypes();
    EXPECT_EQ(video.size(), 52);
    EXPECT_EQ(video.first(), "dts");
    EXPECT_EQ(video.last(), "mxf");
    EXPECT_EQ(kestrel::widgets::audioFileTypes(), (QStringList{"mp3", "mp2", "wma", "m4a", "aac", "wav", "ogg", "m4r", "ac3", "flac"}));
    EXPECT_EQ(kestrel::widgets::pictureFileTypes(), (QStringList{"jpg", "jpeg", "bmp", "png", "gif", "tiff"}));
    // The total 68 is the 52 video, 6 picture and 10 audio types added together, so a type added
    // to one list or dropped from it changes this number too.
    EXPECT_EQ(kestrel::widgets::openPanelFileTypes(true, true).size(), 68);
    EXPECT_TRUE(kestrel::widgets::splitExtensionList("").isEmpty());
}

TEST(FileKinds, WholeExtensionInAnyCase) {
    struct Case {
        const char* path;
        bool pictures, audio, allowed;
    };
    // The cases pin down whole-extension matching. "wm" passes with both flags off while "wma"
    // needs the audio flag, so a prefix test would fail, as it would for "clip.m". Only the last
    // extension counts ("clip.mp4.txt" is refused), a bare name "mp4" has none, and a dot in a
    // folder name does not count.
    for (const Case& c : {Case{"/v/clip.mp4", false, false, true}, Case{"/v/CLIP.MP4", false, false, true},
                          Case{"/v/old.wm", false, false, true}, Case{"/v/song.wma", false, false, false},
                          Case{"/v/song.wma", false, true, true}, Case{"/v/PHOTO.JPG", true, false, true},
                          Case{"/v/PHOTO.JPG", false, true, false}, Case{"/v/clip.mp4.txt", true, true, false},
                          Case{"/v/mp4", true, true, false}, Case{"/v/.mp4/readme", true, true, false},
                          Case{"/v/clip.m", true, true, false}})
        EXPECT_EQ(kestrel::widgets::hasAllowedExtension(c.path, kestrel::widgets::openPanelFileTypes(c.pictures, c.audio)), c.allowed) << c.path;
}

TEST(FileKinds, DialogPatternsIgnoreLetterCase) {
    // Each letter becomes a bracket pair of both cases, while a digit has no case and stays bare.
    EXPECT_EQ(kestrel::widgets::caseInsensitivePattern("mp4"), "*.[mM][pP]4");
    EXPECT_EQ(kestrel::widgets::caseInsensitivePattern("3gp2"), "*.3[gG][pP]2");
}

}  // namespace
