#pragma once
// The joiner's journeys share the way in and out of the window: opened as a new user finds it,
// clips added through Add File, a clip's start typed, a profile clicked, Start pressed.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace kestrel::tools::joiner {
class JoinnerWindowController;
}

namespace kestrel::test::journey {

// Three 3 s clips of one 16:9 size (the profile's 1280x720 holds them without bars), each with
// pictures of its own: testsrc2, testsrc, and testsrc2 through thirdFilter.
QStringList makeThreeJoinerClips(const TempDir& dir, const std::string& thirdFilter);

// The joiner opened with no stored settings in the system's language, shown and active, its
// output folder ("out" in dir) chosen through the pop-up's "other folder" item, its alerts
// collected. Closed when it goes.
class JoinerInUse {
public:
    explicit JoinerInUse(const TempDir& dir);
    ~JoinerInUse();
    JoinerInUse(const JoinerInUse&) = delete;
    JoinerInUse& operator=(const JoinerInUse&) = delete;

    tools::joiner::JoinnerWindowController& window() { return *window_; }
    const QStringList& alerts() const { return alerts_; }

    // Add File pressed, the open panel answering with paths; holds once the list has `listed` clips.
    ::testing::AssertionResult addFiles(const QStringList& paths, int listed);
    // A clip's row clicked in its middle; holds once the list has it chosen.
    ::testing::AssertionResult selectRow(int row);
    // The seconds of the chosen clip's start typed and left by Tab.
    void typeStartSeconds(const QString& seconds);
    // The format bar's tab of that category clicked; holds once its profiles are shown.
    ::testing::AssertionResult chooseCategory(const QString& title);
    // The profile of that title clicked in the format bar, scrolled into view first.
    ::testing::AssertionResult chooseProfile(const QString& title);
    // The chosen profile's settings opened from its button and the frame size picked from the
    // dialog's pop-up list ("640x360"); holds once the dialog shows it picked.
    ::testing::AssertionResult chooseFrameSize(const QString& profile, const QString& size);
    // Start pressed; holds once the join ended with only its finished message, out the file written.
    ::testing::AssertionResult join(std::string* out);

private:
    std::unique_ptr<tools::joiner::JoinnerWindowController> window_;
    QStringList alerts_;
};

}  // namespace kestrel::test::journey
