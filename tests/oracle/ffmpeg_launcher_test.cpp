// The launcher the test programs start ffmpeg and ffprobe through (support/ffmpeg_zygote/): a run
// through it gives what the real binary gives (exit code, printed text, output bytes) with the
// caller's folder, environment, input, limits and signal dispositions, ends when its caller is
// stopped, and survives a server that went away. The tests use servers of this process's own (an
// instance name), so that stopping one leaves the other test programs' runs alone; STRICT makes a
// run that could not go through the server fail instead of running the binary directly.
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <optional>
#include <set>
#include <unistd.h>

namespace kestrel::test {
namespace {

constexpr int kWaitMs = 10000;

QString launcherOf(const QString& name) { return QStringLiteral(KESTREL_FFMPEG_LAUNCHER_DIR) + "/" + name; }

// The binary itself: the first in PATH outside the launcher's folder.
QString realBinaryOf(const QString& name) {
    QStringList dirs = QString::fromLocal8Bit(qgetenv("PATH")).split(':', Qt::SkipEmptyParts);
    dirs.removeAll(QStringLiteral(KESTREL_FFMPEG_LAUNCHER_DIR));
    return QStandardPaths::findExecutable(name, dirs);
}

QString instanceName(const char* test) { return QString::number(::getpid()) + "-" + test; }

QProcessEnvironment environmentFor(const QString& instance) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KESTREL_FFMPEG_LAUNCHER_INSTANCE", instance);
    env.insert("KESTREL_FFMPEG_LAUNCHER_STRICT", "1");
    return env;
}

std::string readProcFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

// The pids whose NUL-separated /proc file `what` ("cmdline", "environ") holds every one of `parts`.
std::set<pid_t> processesWith(const std::string& what, const std::vector<std::string>& parts) {
    std::set<pid_t> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number) continue;
        const std::string text = readProcFile("/proc/" + entry.toStdString() + "/" + what);
        bool all = !text.empty();
        for (const auto& part : parts) all = all && text.find(part) != std::string::npos;
        if (all) found.insert(pid);
    }
    return found;
}

pid_t parentOf(pid_t pid) {
    const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos) return -1;
    char state = 0;
    int parent = -1;
    return std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &parent) == 2 ? pid_t(parent) : -1;
}

// The loaded copies serving `instance` (of one binary, or of both). Their runs show the same /proc
// environ (forked from them, they keep its first copy), so a match whose parent matched too is a run.
std::set<pid_t> serversOf(const QString& instance, const QString& binary = {}) {
    const std::set<pid_t> matches =
        processesWith("environ", {"KESTREL_FFMPEG_ZYGOTE_SOCKET=", "KESTREL_FFMPEG_LAUNCHER_INSTANCE=" + instance.toStdString() + '\0'});
    const QString wanted = binary.isEmpty() ? QString() : QFileInfo(realBinaryOf(binary)).canonicalFilePath();
    std::set<pid_t> servers;
    for (const pid_t pid : matches) {
        if (matches.count(parentOf(pid))) continue;
        if (!wanted.isEmpty() && QFileInfo("/proc/" + QString::number(pid) + "/exe").canonicalFilePath() != wanted) continue;
        servers.insert(pid);
    }
    return servers;
}

std::string describe(const std::set<pid_t>& pids) {
    std::string text;
    for (const pid_t pid : pids) text += readProcFile("/proc/" + std::to_string(pid) + "/stat") + "; ";
    return text;
}

void stopServers(const QString& instance) {
    for (const pid_t pid : serversOf(instance)) ::kill(pid, SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return serversOf(instance).empty(); }, kWaitMs));
}

struct Ran {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

void start(QProcess& p, const QString& program, const QStringList& args, const QString& folder, const QString& instance) {
    p.setProcessEnvironment(environmentFor(instance));
    p.setWorkingDirectory(folder);
    p.start(program, args);
}

Ran finish(QProcess& p, const QByteArray& input = {}) {
    EXPECT_TRUE(p.waitForStarted(kWaitMs)) << p.program().toStdString();
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(kWaitMs)) << p.program().toStdString();
    return {p.exitStatus(), p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

Ran runIn(const QString& program, const QStringList& args, const QString& folder, const QString& instance,
          const QByteArray& input = {}) {
    QProcess p;
    start(p, program, args, folder, instance);
    return finish(p, input);
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

QByteArray grayFrames(int count) {
    QByteArray frames;
    for (int i = 0; i < count * 64; ++i) frames.append(char((i * 7) & 0xff));
    return frames;
}

struct SameAsBinaryCase {
    const char* name;
    const char* program;
    QStringList args;
    QByteArray input;      // written to its standard input
    QString output_file;   // a file it writes, relative to its folder, compared too
    bool fails;            // the binary ends with a nonzero code
};

std::vector<SameAsBinaryCase> sameAsBinaryCases() {
    const QStringList pattern = {"-f", "lavfi", "-i", "testsrc=size=32x24:rate=5:duration=1"};
    return {
        {"FramesToStandardOutput", "ffmpeg", QStringList{"-hide_banner", "-v", "error"} + pattern + QStringList{"-f", "framemd5", "-"}, {}, {}, false},
        {"FramesFromStandardInput", "ffmpeg",
         {"-hide_banner", "-v", "error", "-f", "rawvideo", "-pix_fmt", "gray", "-s", "8x8", "-i", "-", "-f", "framemd5", "-"},
         grayFrames(3), {}, false},
        {"RelativeOutputPath", "ffmpeg", QStringList{"-hide_banner", "-v", "error"} + pattern + QStringList{"-f", "framemd5", "frames.md5"}, {},
         "frames.md5", false},
        {"MissingRelativeInput", "ffmpeg", {"-hide_banner", "-i", "missing.mp4", "-f", "null", "-"}, {}, {}, true},
        {"ProbedStreams", "ffprobe", QStringList{"-v", "error"} + pattern +
                                         QStringList{"-show_entries", "stream=width,height,r_frame_rate", "-of", "csv=p=0"}, {}, {}, false},
        {"ProbeOfMissingInput", "ffprobe", {"-v", "error", "missing.mp4"}, {}, {}, true},
    };
}

class FfmpegLauncherSameAsBinary : public ::testing::TestWithParam<SameAsBinaryCase> {};

TEST_P(FfmpegLauncherSameAsBinary, GivesWhatTheBinaryGives) {
    const SameAsBinaryCase& c = GetParam();
    const QString instance = instanceName("shared");
    TempDir through_launcher;
    TempDir directly;
    const QString launcher_folder = QString::fromStdString(through_launcher.path());
    const QString direct_folder = QString::fromStdString(directly.path());
    const Ran launched = runIn(launcherOf(c.program), c.args, launcher_folder, instance, c.input);
    const Ran real = runIn(realBinaryOf(c.program), c.args, direct_folder, instance, c.input);

    EXPECT_EQ(launched.status, QProcess::NormalExit);
    EXPECT_EQ(launched.exit_code, real.exit_code) << launched.err.toStdString();
    EXPECT_EQ(real.exit_code != 0, c.fails) << real.err.toStdString();
    EXPECT_EQ(launched.out, real.out);
    EXPECT_EQ(QByteArray(launched.err).replace(launcher_folder.toUtf8(), "<folder>"),
              QByteArray(real.err).replace(direct_folder.toUtf8(), "<folder>"));
    if (!c.output_file.isEmpty()) {
        const QString launched_file = launcher_folder + "/" + c.output_file;
        EXPECT_EQ(contentOf(launched_file), contentOf(direct_folder + "/" + c.output_file));
        EXPECT_EQ(QFileInfo(launched_file).permissions(), QFileInfo(direct_folder + "/" + c.output_file).permissions());
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, FfmpegLauncherSameAsBinary, ::testing::ValuesIn(sameAsBinaryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller's environment reaches the run: FFREPORT makes ffmpeg write its report, named in the
// variable, into its working folder.
TEST(FfmpegLauncher, CallersEnvironmentReachesTheRun) {
    const QString instance = instanceName("shared");
    TempDir folder;
    QProcess p;
    QProcessEnvironment env = environmentFor(instance);
    env.insert("FFREPORT", "file=launched-report.log:level=32");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QString::fromStdString(folder.path()));
    p.start(launcherOf("ffmpeg"), {"-hide_banner", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=5:duration=0.2",
                                   "-f", "null", "-"});
    const Ran run = finish(p);
    EXPECT_EQ(run.exit_code, 0) << run.err.toStdString();
    const QByteArray report = contentOf(QString::fromStdString(folder.path()) + "/launched-report.log");
    EXPECT_TRUE(report.contains("testsrc=size=32x24:rate=5:duration=0.2")) << report.toStdString();
}

// The caller's file size limit holds in the run, and so does its ignored SIGXFSZ: the write past
// the limit fails as it does for the binary, which then ends with the same code and file.
TEST(FfmpegLauncher, CallersFileSizeLimitHoldsInTheRun) {
    const QString instance = instanceName("shared");
    TempDir folder;
    const QString dir = QString::fromStdString(folder.path());
    const QStringList args = {"-hide_banner", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=5:duration=1",
                              "-f", "rawvideo", "-y"};
    {  // started first, without the limit, so that the run below is served, not started
        const Ran warm = runIn(launcherOf("ffmpeg"), {"-hide_banner", "-version"}, dir, instance);
        ASSERT_EQ(warm.exit_code, 0) << warm.err.toStdString();
    }
    Ran launched;
    Ran real;
    {
        ScopedFileSizeLimit limit(4096);
        launched = runIn(launcherOf("ffmpeg"), args + QStringList{"launched.rgb"}, dir, instance);
        real = runIn(realBinaryOf("ffmpeg"), args + QStringList{"direct.rgb"}, dir, instance);
    }
    EXPECT_EQ(launched.status, QProcess::NormalExit);
    EXPECT_EQ(launched.exit_code, real.exit_code) << launched.err.toStdString();
    EXPECT_LE(QFileInfo(dir + "/direct.rgb").size(), 4096);  // of 5 frames of 9,216 bytes
    EXPECT_EQ(QFileInfo(dir + "/launched.rgb").size(), QFileInfo(dir + "/direct.rgb").size());
}

enum class Stop { TerminateCaller, KillCaller, KillRun };

struct StopCase {
    const char* name;
    Stop stop;
    QProcess::ExitStatus status;
};

class FfmpegLauncherStopped : public ::testing::TestWithParam<StopCase> {};

// A run of an endless source (at its own rate, so it costs little) goes when its caller is stopped
// as QProcess stops one (terminate, kill; a timeout kills), and a run that dies of a signal shows
// its caller as crashed, as the binary would.
TEST_P(FfmpegLauncherStopped, RunEndsWithItsCaller) {
    const StopCase& c = GetParam();
    const QString instance = instanceName("shared");
    TempDir folder;
    const QString output = QString::fromStdString(folder.path()) + "/endless-" + c.name + ".md5";
    QProcess caller;
    start(caller, launcherOf("ffmpeg"),
          {"-hide_banner", "-v", "error", "-re", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=25", "-f", "framemd5",
           "-flush_packets", "1", output},
          QString::fromStdString(folder.path()), instance);
    ASSERT_TRUE(caller.waitForStarted(kWaitMs));
    // The run is the server's child (its /proc cmdline is the server's: it was forked from it).
    pid_t run = -1;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::set<pid_t> servers = serversOf(instance, "ffmpeg");
            if (servers.size() != 1) return false;
            for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                if (entry.toInt() > 0 && parentOf(pid_t(entry.toInt())) == *servers.begin()) run = pid_t(entry.toInt());
            return run > 0 && QFileInfo(output).size() > 0;
        },
        kWaitMs))
        << "no run from the loaded copy writing " << output.toStdString() << " (" << describe(serversOf(instance, "ffmpeg"))
        << " servers, run " << run << ", " << QFileInfo(output).size() << " bytes, caller " << int(caller.state()) << ": "
        << caller.readAllStandardError().toStdString() << ")";

    switch (c.stop) {
    case Stop::TerminateCaller: caller.terminate(); break;
    case Stop::KillCaller: caller.kill(); break;
    case Stop::KillRun: ::kill(run, SIGKILL); break;
    }
    ASSERT_TRUE(caller.waitForFinished(kWaitMs));
    EXPECT_EQ(caller.exitStatus(), c.status) << caller.readAllStandardError().toStdString();
    if (c.stop == Stop::TerminateCaller) {
        EXPECT_EQ(caller.exitCode(), 255);  // ffmpeg's code when stopped by SIGTERM
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists("/proc/" + QString::number(run)); }, kWaitMs))
        << "the run outlived its caller";
}

INSTANTIATE_TEST_SUITE_P(Stops, FfmpegLauncherStopped,
                         ::testing::Values(StopCase{"TerminateCaller", Stop::TerminateCaller, QProcess::NormalExit},
                                           StopCase{"KillCaller", Stop::KillCaller, QProcess::CrashExit},
                                           StopCase{"KillRun", Stop::KillRun, QProcess::CrashExit}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two callers at once, with no server yet: one server starts, and each gets its own run's bytes.
TEST(FfmpegLauncher, TwoCallersAtOnceShareOneServer) {
    const QString instance = instanceName("two");
    TempDir folder;
    const QString dir = QString::fromStdString(folder.path());
    const QStringList first = {"-hide_banner", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=5:duration=1", "-f", "framemd5", "-"};
    const QStringList second = {"-hide_banner", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=32x24:rate=5:duration=1", "-f", "framemd5", "-"};
    QProcess a;
    QProcess b;
    start(a, launcherOf("ffmpeg"), first, dir, instance);
    start(b, launcherOf("ffmpeg"), second, dir, instance);
    const Ran run_a = finish(a);
    const Ran run_b = finish(b);
    EXPECT_EQ(run_a.exit_code, 0) << run_a.err.toStdString();
    EXPECT_EQ(run_b.exit_code, 0) << run_b.err.toStdString();
    EXPECT_EQ(run_a.out, runIn(realBinaryOf("ffmpeg"), first, dir, instance).out);
    EXPECT_EQ(run_b.out, runIn(realBinaryOf("ffmpeg"), second, dir, instance).out);
    EXPECT_EQ(serversOf(instance, "ffmpeg").size(), 1u);
    stopServers(instance);
}

enum class Gone { Ended, GoingAway };

// The process sleeps in a read of a local socket (the kernel function it waits in).
bool waitsOnASocket(pid_t pid) {
    return readProcFile("/proc/" + std::to_string(pid) + "/wchan").find("unix_stream_read") != std::string::npos;
}

// The next caller after the instance's one server was killed gets a new server's run: started once
// the server has ended, or already waiting on it when it goes away (its socket takes connections it
// will never answer until it closes).
void nextCallerGetsANewServer(const char* instance_tag, Gone gone) {
    const QString instance = instanceName(instance_tag);
    TempDir folder;
    const QString dir = QString::fromStdString(folder.path());
    const QStringList args = {"-hide_banner", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=5:duration=0.2", "-f", "framemd5", "-"};
    const Ran first = runIn(launcherOf("ffmpeg"), args, dir, instance);
    ASSERT_EQ(first.exit_code, 0) << first.err.toStdString();
    const std::set<pid_t> before = serversOf(instance, "ffmpeg");
    ASSERT_EQ(before.size(), 1u);
    Ran second;
    if (gone == Gone::Ended) {
        stopServers(instance);
        second = runIn(launcherOf("ffmpeg"), args, dir, instance);
    } else {
        // Stopped, the server keeps its socket and answers nothing: the caller's connection is
        // queued and it waits for an answer. Killed then, the server goes away under it.
        ::kill(*before.begin(), SIGSTOP);
        QProcess caller;
        start(caller, launcherOf("ffmpeg"), args, dir, instance);
        const bool waiting = caller.waitForStarted(kWaitMs) &&
                             QTest::qWaitFor([&] { return waitsOnASocket(pid_t(caller.processId())); }, kWaitMs);
        ::kill(*before.begin(), SIGKILL);
        ASSERT_TRUE(waiting) << "the caller never waited on the stopped server; it is in "
                             << readProcFile("/proc/" + std::to_string(caller.processId()) + "/wchan");
        second = finish(caller);
    }
    EXPECT_EQ(second.exit_code, 0) << second.err.toStdString();
    EXPECT_EQ(second.out, first.out);
    std::set<pid_t> after;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            after = serversOf(instance, "ffmpeg");
            return !after.count(*before.begin());
        },
        kWaitMs))
        << "the killed server is still there";
    ASSERT_EQ(after.size(), 1u) << describe(after);
    EXPECT_NE(*after.begin(), *before.begin());
    stopServers(instance);
}

// A server that went away between runs (killed, or ended when idle): the next caller starts another.
TEST(FfmpegLauncher, NextCallerStartsANewServerWhenTheLastWentAway) { nextCallerGetsANewServer("gone", Gone::Ended); }

// The same while the server is still going away.
TEST(FfmpegLauncher, NextCallerStartsANewServerWhileTheLastIsGoingAway) {
    nextCallerGetsANewServer("going", Gone::GoingAway);
}

}  // namespace
}  // namespace kestrel::test
