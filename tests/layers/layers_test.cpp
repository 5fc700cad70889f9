// Holds the code to the layer table in the architecture: which folder may include what, and
// who may call the engines' C functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/layers/layer_rules.h"

using namespace kestrel::tests::layers;
namespace fs = std::filesystem;

namespace {

// Link pairs that break the table today, each with the change that ends it.
const std::set<std::string> kLinkAllowance = {
    // export/ builds its profiles, settings and dialogs as one library; session needs only the
    // profiles and settings. Goes when export/ui becomes a library of its own.
    "kestrel_session -> kestrel_export",
};

// Both tree tests walk only these top-level folders, so a new one goes unjudged until it is added
// here. The tests folder is not in the list, which leaves test code free to include from any
// layer.
const char* const kSourceFolders[] = {"platform", "engine", "model", "services", "widgets",
                                      "export", "session", "editor", "tools", "app"};

// Maps each file's path to its whole text. Keys are relative to the source root with forward
// slashes, the same form the hand-written trees below use, for example "engine/core/job.cpp", so
// the rule checks treat real and made-up trees alike. With cmakeLists set, the map holds the
// CMakeLists.txt files instead of the sources.
std::map<std::string, std::string> sourceTree(bool cmakeLists = false) {
    std::map<std::string, std::string> files;
    const fs::path root(KESTREL_SOURCE_DIR);
    for (const char* folder : kSourceFolders) {
        // The directory iterator throws on a path that does not exist, so an absent folder is
        // passed over here. A wrong root therefore yields an empty map rather than an error, and
        // the tests must check that they received something.
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            // The conditional operator binds more loosely than == and ||, so the last branch is
            // the whole three-way extension test. The comparison is exact: a file ending in .hpp
            // or .H would not be collected.
            const bool wanted = cmakeLists ? entry.path().filename() == "CMakeLists.txt"
                                           : ext == ".h" || ext == ".cpp" || ext == ".c";
            if (!entry.is_regular_file() || !wanted) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            // For an empty file this insertion sets the stream's fail bit, but str() still returns
            // an empty string, so the file gets its entry all the same.
            text << in.rdbuf();
            // generic_string() gives forward slashes on every platform; native separators would
            // not match the folder names in the rules.
            files[fs::relative(entry.path(), root).generic_string()] = text.str();
        }
    }
    return files;
}

// Gives one indented line per breach for the failure messages, and an empty string when there are
// none. For include breaches the file part already ends in the line number, as in
// "widgets/w.cpp:2".
std::string describe(const std::vector<Breach>& breaches) {
    std::string out;
    for (const Breach& b : breaches) out += "  " + b.file + ": " + b.what + " -- " + b.rule + "\n";
    return out;
}

TEST(Layers, EverySourceKeepsToTheTable) {
    const auto files = sourceTree();
    // An empty tree has no breaches and would pass the check below, so a floor on the file count
    // comes first. ASSERT ends the test here, since a report on a half-found tree would mean
    // nothing.
    ASSERT_GT(files.size(), 300u) << "the sources were not found under " << KESTREL_SOURCE_DIR;
    // The whole tree goes in at once because a header's own includes count against the file that
    // includes it. No allowance is passed, so real sources get no exception from the engine rules.
    const auto breaches = checkTree(files, installedQtModules());
    EXPECT_TRUE(breaches.empty()) << breaches.size() << " breaches of the layer table:\n" << describe(breaches);
}

TEST(Layers, EveryFolderLibraryLinksWhatTheTableAllows) {
    const auto cmake = sourceTree(true);
    // Guards against a pass on an empty map: one file known to exist stands for the rest.
    ASSERT_TRUE(cmake.count("platform/CMakeLists.txt"));
    const auto breaches = checkLinks(cmake, kLinkAllowance);
    EXPECT_TRUE(breaches.empty()) << breaches.size() << " links against the layer table:\n" << describe(breaches);
    // The second run excuses nothing, so it shows which breaches are really there. Every allowed
    // pair must turn up in it; once a link is gone its entry fails the test, and the list cannot
    // keep an exception that would hide the same link coming back.
    const auto unexcused = checkLinks(cmake);
    for (const std::string& pair : kLinkAllowance)
        EXPECT_TRUE(std::any_of(unexcused.begin(), unexcused.end(), [&](const Breach& b) { return b.what == pair; }))
            << pair << " keeps to the layers now: take it off the allowance list";
}

TEST(LayerRules, IncludeTable) {
    // A bare header such as QWidget or QRectF does not name its Qt module, yet platform may use
    // the second and not the first. The lookup is fetched once and shared by all the rows.
    const QtModuleOf qt = installedQtModules();
    struct Case {
        const char* file;
        const char* include;
        bool angled;
        bool allowed;
    } cases[] = {
        {"platform/frame.cpp", "QWidget", true, false},
        {"platform/frame.cpp", "QRectF", true, true},
        {"platform/frame.cpp", "QtWidgets/QWidget", true, false},
        {"platform/frame.cpp", "QImage", true, true},
        {"platform/dispatch.cpp", "widgets/view_frame.h", false, false},
        {"engine/core/job.cpp", "QString", true, false},
        {"engine/core/job.cpp", "libavcodec/avcodec.h", true, true},
        {"engine/core/job.cpp", "platform/dispatch.h", false, false},
        // engine/core's folders are one layer: they use each other, nothing above them, no Qt.
        {"engine/core/join/join_plan.cpp", "engine/core/input/media_input.h", false, true},
        {"engine/core/input/media_input.cpp", "QString", true, false},
        {"engine/core/output/media_output.cpp", "engine/mediacore/media_core.h", false, false},
        {"engine/player/video_worker.cpp", "engine/core/input/frame_reader.h", false, true},
        {"engine/mediacore/snapshot.cpp", "engine/editing/rdve.h", false, false},
        {"engine/editing/preview_view.cpp", "QWidget", true, true},
        {"engine/editing/compositor.cpp", "QWidget", true, false},
        {"engine/player/video_worker.cpp", "platform/dispatch.h", false, true},
        {"model/simple_data.h", "QWidget", true, false},
        {"model/simple_data.h", "engine/editing/rdve.h", false, false},
        {"services/folders.cpp", "QNetworkReply", true, true},
        {"services/folders.cpp", "widgets/zor_button.h", false, false},
        {"widgets/zor_button.h", "model/zor_position.h", false, false},
        {"widgets/zor_button.h", "services/language.h", false, true},
        {"export/profiles/profile.cpp", "QComboBox", true, false},
        {"export/settings/choice.cpp", "export/profiles/profile.h", false, true},
        {"session/jobs/job.cpp", "QWidget", true, false},
        {"session/jobs/job.cpp", "QtWidgets", true, false},
        {"session/jobs/job.cpp", "QImage", true, true},
        {"session/jobs/job.cpp", "engine/mediacore/media_core.h", false, true},
        {"session/jobs/job.cpp", "libavformat/avformat.h", true, true},
        {"session/jobs/job.cpp", "widgets/zor_button.h", false, false},
        {"session/jobs/job.cpp", "export/ui/export_session.h", false, false},
        {"export/ui/format_bar.cpp", "session/jobs/job.h", false, true},
        {"export/ui/format_bar.cpp", "editor/window/editor_window.h", false, false},
        {"editor/window/editor_window.cpp", "engine/editing/rdve.h", false, false},
        {"editor/window/editor_window.cpp", "engine/mediacore/media_join.h", false, false},
        {"editor/window/editor_window.cpp", "libavutil/frame.h", true, false},
        {"editor/window/editor_window.cpp", "engine/player/DIVuverIzizud.h", false, true},
        {"editor/window/editor_window.cpp", "tools/cutter/easy_cutter_windowcontroller.h", false, false},
        {"tools/cutter/easy.cpp", "tools/joiner/joinner_window_controller.h", false, false},
        {"tools/cutter/easy.cpp", "tools/shared/range_bar.h", false, true},
        {"tools/cutter/easy.cpp", "editor/window/editor_window.h", false, true},
        {"tools/cutter/easy.cpp", "engine/editing/rdve.h", false, false},
        {"tools/shared/range_bar.cpp", "tools/gif/gif_view_controller.h", false, false},
        {"app/main.cpp", "tools/gif/gif_view_controller.h", false, true},
        {"app/main.cpp", "engine/mediacore/media_core.h", false, false},
        {"app/main.cpp", "string", true, true},
    };
    // Each row is judged alone, by the path of the including file and the include as written;
    // nothing is followed through other headers here. The tree test below covers that.
    for (const Case& c : cases) {
        // An empty answer means the include is allowed; otherwise the text is the reason against
        // it.
        const std::string why = includeBreach(c.file, {c.include, c.angled, 1}, qt);
        // Comparing both ways catches a rule that is too strict as well as one too lax. EXPECT
        // lets the remaining rows run, so one changed rule shows all the rows it affects.
        EXPECT_EQ(why.empty(), c.allowed) << c.file << " includes " << c.include << (why.empty() ? "" : ": " + why);
    }
}

// Runs the tree check on small made-up sources. In a.cpp both includes lead to the FFmpeg header
// in frames.h, but only the one through session is a breach; the one through engine/player passes.
// In b.cpp the names in the comment and the string do not count, while the real calls do, with or
// without a leading "::". In s.cpp the engine include and call pass, because session may use them.
TEST(LayerRules, TreeCatchesDeepHeadersEngineCallsAndHonoursOnlyTheEngineAllowance) {
    const std::map<std::string, std::string> tree = {
        {"engine/core/frames.h", "#include <libavutil/frame.h>\n"},
        {"engine/player/view.h", "#include \"engine/core/frames.h\"\n"},
        {"session/run.h", "#include \"engine/core/frames.h\"\n"},
        {"editor/a.cpp", "#include \"session/run.h\"\n#include \"engine/player/view.h\"\n"},
        {"editor/b.cpp", "// rdVEPreview(video) in a comment\nconst char* s = \"MediaOpen(\";\n"
                         "int f() { return rdVEPreview(v) + ::MediaClose(h); }\n"},
        {"editor/c.cpp", "#include <QWidget>\n#include \"engine/editing/rdve.h\"\n#include \"platform/x.h\"\n"
                         "void g() { apiMediaConvertStart(h); }\n"},
        {"widgets/w.cpp", "/* #include \"model/m.h\" */\n#include \"model/m.h\"\n"},
        {"session/s.cpp", "#include \"engine/editing/rdve.h\"\nvoid h() { rdVEPreview(v); }\n"},
    };
    auto breaches = checkTree(tree, installedQtModules());
    // A multiset ignores the order of the report but keeps duplicates, so a breach reported twice
    // fails the comparison, which a plain set would hide.
    std::multiset<std::string> got;
    for (const Breach& b : breaches) got.insert(b.file + " " + b.what);
    // Include breaches carry a line number and call breaches do not. The 2 for w.cpp shows that
    // the commented-out include on its first line is skipped without shifting the count.
    const std::multiset<std::string> expected = {
        "editor/a.cpp:1 session/run.h",          // reaches FFmpeg through session's header
        "editor/b.cpp rdVEPreview()",
        "editor/b.cpp MediaClose()",
        "editor/c.cpp:2 engine/editing/rdve.h",
        "editor/c.cpp apiMediaConvertStart()",
        "widgets/w.cpp:2 model/m.h",
    };
    EXPECT_EQ(got, expected) << describe(breaches);

    // The allowance excuses engine rules only: c.cpp keeps nothing else to report, w.cpp still fails.
    breaches = checkTree(tree, installedQtModules(), {"editor/b.cpp", "editor/c.cpp", "widgets/w.cpp"});
    // The set still holds the first run's six breaches and must be emptied before the second run
    // is collected.
    got.clear();
    for (const Breach& b : breaches) got.insert(b.file + " " + b.what);
    // The allowance works by file, so both calls in b.cpp and the include and call in c.cpp go:
    // six less four leaves two. a.cpp is not on the list and stays.
    EXPECT_EQ(got, (std::multiset<std::string>{"editor/a.cpp:1 session/run.h", "widgets/w.cpp:2 model/m.h"}));
}

// Virtual videos are built through the engine model classes: making one, or adding scenes,
// media or sound to one through raw handles, is for session/model/ alone.
TEST(LayerRules, OnlyTheModelClassesBuildVirtualVideos) {
    // Engine calls that only change or play a video, such as rdVESetMediaFactor and rdVEPreview in
    // p.cpp, pass. So does rdVEVirtualVideoCreate inside engine_handles.cpp, while calling the
    // create() of VirtualVideoHandle from p.cpp is a breach.
    const std::map<std::string, std::string> tree = {
        {"session/model/scene.cpp", "void a() { rdVECreateScene(0, 1); rdVESceneCreateMedia(p); rdVEAddScene(v, s); }\n"},
        {"session/jobs/engine_handles.cpp", "void* create() { return rdVEVirtualVideoCreate(); }\n"},
        {"session/preview/p.cpp", "// rdVECreateScene(0, 1) in a comment\n"
                                  "void b() { auto v = VirtualVideoHandle::create(); void* m = rdVESceneAddMedia(s, p);\n"
                                  "  rdVEAddScene(v.get(), s); rdVESetMediaFactor(m, 1); rdVEPreview(v.get()); }\n"},
        {"session/edit/c.cpp", "void c() { rdVEAddAudioMedia(v, p, 0, 0, 0, 1, 1.0); rdVESceneAddMediaHandle(s, m); }\n"},
    };
    std::multiset<std::string> got;
    for (const Breach& b : checkTree(tree, installedQtModules())) got.insert(b.file + " " + b.what);
    // Names must match whole: rdVESceneAddMedia is the beginning of rdVESceneAddMediaHandle, yet
    // c.cpp is to be reported for the longer one alone.
    const std::multiset<std::string> expected = {
        "session/preview/p.cpp VirtualVideoHandle::create", "session/preview/p.cpp rdVESceneAddMedia()",
        "session/preview/p.cpp rdVEAddScene()",            "session/edit/c.cpp rdVEAddAudioMedia()",
        "session/edit/c.cpp rdVESceneAddMediaHandle()",
    };
    EXPECT_EQ(got, expected);
}

TEST(LayerRules, LinkTable) {
    // The texts also try the parsing: a commented-out call that would be a breach, DEPS lists
    // broken over lines, and an EXCLUDE argument ahead of DEPS. FFmpeg is fine for engine/core but
    // not for widgets, and app may link a tool although one tool may not link another.
    const std::map<std::string, std::string> cmake = {
        {"platform/CMakeLists.txt", "kestrel_folder_library(kestrel_platform DEPS Qt6::Core Qt6::Gui Qt6::Widgets)"},
        {"engine/core/CMakeLists.txt", "kestrel_folder_library(kestrel_engine_core DEPS PkgConfig::FFMPEG Threads::Threads)"},
        {"model/CMakeLists.txt", "# kestrel_folder_library(kestrel_model DEPS kestrel_widgets)\n"
                                 "kestrel_folder_library(kestrel_model DEPS kestrel_platform Qt6::Gui)"},
        {"widgets/CMakeLists.txt", "kestrel_folder_library(kestrel_widgets DEPS kestrel_platform PkgConfig::FFMPEG)"},
        {"export/CMakeLists.txt", "kestrel_folder_library(kestrel_export\n  DEPS kestrel_widgets kestrel_platform)"},
        {"session/CMakeLists.txt", "kestrel_folder_library(kestrel_session DEPS kestrel_engine_core kestrel_export\n"
                                   "  kestrel_model Qt6::Core Qt6::Widgets)"},
        {"tools/gif/CMakeLists.txt", "kestrel_folder_library(kestrel_tool_gif DEPS kestrel_session kestrel_export "
                                     "kestrel_tool_cutter Qt6::Widgets)"},
        {"tools/cutter/CMakeLists.txt", "kestrel_folder_library(kestrel_tool_cutter DEPS kestrel_widgets)"},
        {"app/CMakeLists.txt", "kestrel_folder_library(kestrel_app EXCLUDE \"/app/main/\" DEPS kestrel_tool_gif)"},
    };
    std::multiset<std::string> got;
    // The pair names the linking library itself, so the file is left out of the comparison.
    for (const Breach& b : checkLinks(cmake)) got.insert(b.what);
    const std::multiset<std::string> expected = {
        "kestrel_platform -> Qt6::Widgets",
        "kestrel_widgets -> PkgConfig::FFMPEG",
        "kestrel_session -> kestrel_export",   // export with its dialogs is a window layer
        "kestrel_session -> Qt6::Widgets",
        "kestrel_tool_gif -> kestrel_tool_cutter",
    };
    EXPECT_EQ(got, expected);
    got.clear();
    for (const Breach& b : checkLinks(cmake, {"kestrel_session -> kestrel_export"})) got.insert(b.what);
    EXPECT_EQ(got.count("kestrel_session -> kestrel_export"), 0u);
    // Five breaches less the excused one: the allowance must remove that pair and no other.
    EXPECT_EQ(got.size(), 4u);
}

}  // namespace
