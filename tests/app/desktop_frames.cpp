// The tool windows on a real X desktop (own_desktop.cpp: Xvfb and openbox, 1280 x 720 unless
// KESTREL_DESKTOP_SCREEN says otherwise), opened from its home tile as the user opens it, in
// English, German, Arabic and Japanese: once the window manager has framed it, its title bar
// and every control down to its last row lie on the screen's free area; maximised, the same. So does the
// collage's filter window, opened from its filter menu once a cell holds a clip. The
// offscreen platform's frames are a few pixels without a title bar, so only a real window
// manager shows a window that runs past the screen's bottom by its title bar's height.
// The collage's sub-windows stay above it when it is clicked beside them (a real click).
// With KESTREL_DESKTOP_SHOTS set to a folder, each case also saves the whole screen there
// (window manager's frames included), for a person to look at. KESTREL_DESKTOP_MANAGER=fluxbox
// or icewm runs them under another window manager's frames. A window too large for the screen
// scrolls its content: each control it holds must show whole once scrolled to; none scrolls
// sideways. Each tool window opens as the only window of the program on the screen, as a first
// window does: laid out before its frame is known, it must follow the frame it is given.
#include "tests/app/window_controls.h"
#include "tests/app/window_gallery_fixture.h"
#include "tests/support/user_input.h"

#include "tools/collage/collage_cell_view.h"
#include "tools/collage/collage_window_controller.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <optional>

namespace kestrel::test {
namespace {

int languageIndex(const char* folder) {
    for (int i = 0; i < services::Language::kLanguageCount; ++i)
        if (services::Language::languageFolder(i) == QLatin1String(folder)) return i;
    return 0;
}

QMargins frameOf(const QWidget* window) {
    return window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
}

// English, the longest texts (German), right to left (Arabic), and the tallest lines (Japanese).
std::vector<int> desktopLanguages() {
    return {languageIndex("en"), languageIndex("de"), languageIndex("ar"), languageIndex("ja")};
}

bool framed(const QWidget* window) { return !frameOf(window).isNull(); }

// Every wait below ends as soon as the window manager has done what is waited for; this guard
// only ends a wait on a manager that never answers (a busy machine answers well within it).
constexpr int kGuardMs = 30000;

// Where the window manager's frame stands: the platform window's margins are read again when the
// manager changes them (the widget's copy lags when a maximised window loses its borders).
QRect outerFrame(const QWidget* window) { return window->geometry().marginsAdded(frameOf(window)); }

// The window's frame, title bar included, and every control a person reaches lie on the free
// area and inside the window; the lowest control is named.
void expectWholeOnScreen(QWidget* window, const std::string& state) {
    const QRect area = window->screen()->availableGeometry();
    const QRect outer = outerFrame(window);
    EXPECT_GE(frameOf(window).top(), 15) << state << ": no title bar above the window";
    EXPECT_TRUE(area.contains(outer)) << state << ": window with its frame " << describe(outer) << " on a screen area of "
                                      << describe(area) << " (title bar " << frameOf(window).top() << " px)";
    // The frame the manager gave holds the window's whole width: nothing is reached only by
    // scrolling sideways (a window laid out before its frame was known must follow the frame).
    EXPECT_EQ(sidewaysScroll(window), 0) << state << ": the window's content scrolls sideways by " << sidewaysScroll(window)
                                         << " px in a " << window->width() << " px wide window, frame " << describe(outer)
                                         << " on a screen area of " << describe(area);
    const std::vector<QWidget*> controls = reachableControls(window);
    const std::vector<QWidget*> scrolled = scrolledControls(window);
    ASSERT_FALSE(controls.empty() && scrolled.empty()) << state << " shows no control";
    // A window too large for the screen scrolls: each of its controls is scrolled to as a person
    // scrolls to it, and must then show whole on the screen.
    for (QWidget* w : scrolled) {
        const ScrolledTo seen = scrollTo(window, w);
        EXPECT_TRUE(seen.shown.contains(seen.control) && area.contains(seen.control))
            << state << ": " << describe(w) << " scrolled to lies at " << describe(seen.control) << ", the window shows "
            << describe(seen.shown) << " of its content on a screen area of " << describe(area);
    }
    scrollToStart(window);
    if (controls.empty()) return;
    const auto bottom = [](const QWidget* w) { return w->mapToGlobal(QPoint(0, w->height())).y(); };
    const QWidget* last = *std::max_element(controls.begin(), controls.end(), [&](auto* a, auto* b) { return bottom(a) < bottom(b); });
    for (QWidget* w : controls) {
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        const std::string which = describe(w) + (w == last ? " (the last row)" : "");
        EXPECT_TRUE(area.contains(global)) << state << ": " << which << " " << describe(global) << " is not wholly on the screen area "
                                           << describe(area);
        EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            << state << ": " << which << " runs past the edge of its " << window->width() << "x" << window->height() << " window";
    }
}

// The whole screen as shown, frames included, into the folder KESTREL_DESKTOP_SHOTS names.
void saveScreen(const QWidget* window, const std::string& name) {
    const QString folder = qEnvironmentVariable("KESTREL_DESKTOP_SHOTS");
    if (folder.isEmpty() || !window->screen()) return;
    // Painted first: a window just mapped shows what lay behind it until it is. A repaint puts
    // the window's picture to the X server before the grab's request, on the same connection.
    QWidget* shown = const_cast<QWidget*>(window);
    if (!QTest::qWaitForWindowExposed(shown, kGuardMs)) return;
    shown->repaint();
    QDir().mkpath(folder);
    window->screen()->grabWindow(0).save(folder + "/" + QString::fromStdString(name) + ".png");
}

// Takes the program's shown windows off the screen (the home window, whose tiles still open the
// tools).
void hideShownWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) window->hide();
}

class DesktopFrames : public GalleryWindowTest {
protected:
    std::string shotName() const { return galleryCaseName(::testing::TestParamInfo<WindowInLanguage>(GetParam(), 0)); }
};

TEST_P(DesktopFrames, ToolWindowOpensWithTitleBarAndLastRowOnTheScreen) {
    // Opened with no other window of the program on the screen, as the first window a program
    // shows: its frame is a guess until the window manager has framed it.
    hideShownWindows();
    QWidget* window = openWindow();
    ASSERT_NE(window, nullptr) << windowName() << " did not open";
    ASSERT_NE(window->screen(), nullptr);
    const QRect area = window->screen()->availableGeometry();
    ASSERT_TRUE(waitUntil([&] { return framed(window); }, kGuardMs)) << state() << ": the window manager gave the window no frame";
    // A window placed before its frame was known is fitted again once it is: waited for here,
    // and the figures below say where it stands if it never is.
    waitUntil([&] { return area.contains(outerFrame(window)); }, kGuardMs);
    expectWholeOnScreen(window, state());
    saveScreen(window, shotName());

    if (window->minimumSize() == window->maximumSize()) return;  // a fixed size cannot be maximised
    window->showMaximized();
    ASSERT_TRUE(waitUntil([&] { return window->isMaximized() && framed(window) && outerFrame(window).width() == area.width(); },
                          kGuardMs))
        << state() << ": not maximised (" << (window->isMaximized() ? "maximised" : "not maximised") << " for Qt); window "
        << describe(window->geometry()) << ", frame " << describe(outerFrame(window)) << " on " << describe(area);
    waitUntil([&] { return area.contains(outerFrame(window)); }, kGuardMs);
    expectWholeOnScreen(window, state() + ", maximised");
    saveScreen(window, shotName() + "_maximised");
    window->showNormal();
    waitUntil([&] { return !window->isMaximized(); }, kGuardMs);
}

class CollageFilterFrame : public DesktopFrames {};

TEST_P(CollageFilterFrame, FilterWindowOpensWithTitleBarAndButtonsOnTheScreen) {
    auto* collage = qobject_cast<tools::collage::CollageWindowController*>(openWindow());
    ASSERT_NE(collage, nullptr) << "the collage did not open";
    ASSERT_TRUE(waitUntil([&] { return framed(collage); }, kGuardMs));
    // A clip in the first cell (the open panel answers with the gallery's clip).
    ASSERT_FALSE(collage->cellViews().isEmpty());
    click(collage->cellViews().first());
    ASSERT_TRUE(waitUntil([&] { return collage->cellViews().first()->holdsFile() && collage->filterBox->isEnabled(); }, kGuardMs));
    // Its filter menu's last row opens the filter window.
    ASSERT_TRUE(chooseInList(collage->filterBox, collage->filterBox->count() - 1));
    ASSERT_TRUE(waitUntil([&] { return collage->openSubWindow() && collage->openSubWindow()->isVisible(); }, kGuardMs))
        << "no filter window";
    QWidget* filters = collage->openSubWindow();
    const QRect area = filters->screen()->availableGeometry();
    ASSERT_TRUE(waitUntil([&] { return framed(filters); }, kGuardMs)) << state() << ": the window manager gave the filter window no frame";
    waitUntil([&] { return area.contains(outerFrame(filters)); }, kGuardMs);
    expectWholeOnScreen(filters, state() + ", filter window");
    saveScreen(filters, shotName() + "_filter_window");
    EXPECT_TRUE(closeWindow(filters));
    waitUntil([&] { return collage->openSubWindow() == nullptr; }, kGuardMs);
}

INSTANTIATE_TEST_SUITE_P(Collage, CollageFilterFrame,
                         ::testing::Combine(::testing::ValuesIn(desktopLanguages()),
                                            ::testing::Values(std::string("collage"))),
                         galleryCaseName);

// The collage's sub-windows (trim and crop, music trim, filters) are modal to it: a click on the
// collage, outside the sub-window, must leave the sub-window above it, where the person can still
// reach it (a window the manager does not know as the collage's own goes behind it, and the
// blocked collage then answers nothing). The click is a real one (xdotool, through the X server),
// so the window manager sees it as it sees a person's.
class CollageSubWindowAbove : public DesktopFrames {};

// What the program printed; nothing when it did not run to a good end.
std::optional<QString> commandOutput(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kGuardMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The window manager's client windows, lowest first (its stacking list on the root window).
QList<qulonglong> stackedClients() {
    QList<qulonglong> ids;
    const QString line =
        commandOutput(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}).value_or(QString());
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(line); it.hasNext();) ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

// The title the window manager shows for the window (it sets it as it handles the window's title).
QString managerTitle(const QWidget* window) {
    return commandOutput(QStringLiteral("xprop"),
                         {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_WM_VISIBLE_NAME")})
        .value_or(QString());
}

// A click through the X server (xdotool) at a point of the screen, as a person's hand makes it.
// The server takes the move before the click (one connection, in order); xdotool's own wait for
// the move (--sync) can hang where the pointer stands there already.
bool realClickAt(QPoint global) {
    return commandOutput(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                     QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")})
        .has_value();
}

bool realClick(QWidget* control) { return realClickAt(control->mapToGlobal(control->rect().center())); }

// A point of the collage a person clicks beside the sub-window: the centre of the first of its
// controls that lies outside the sub-window's frame.
std::optional<QPoint> pointBeside(tools::collage::CollageWindowController* collage, const QWidget* sub) {
    const QRect covered = outerFrame(sub);
    for (QWidget* control : reachableControls(collage)) {
        const QPoint centre = control->mapToGlobal(control->rect().center());
        if (!covered.contains(centre) && collage->geometry().contains(centre)) return centre;
    }
    return std::nullopt;
}

// The collage with a clip in its first cell and, when asked, the same clip's sound as its music
// (the open panel answers with the gallery's clip); nullptr when it did not get there.
tools::collage::CollageWindowController* filledCollage(QWidget* opened, bool withMusic) {
    auto* collage = qobject_cast<tools::collage::CollageWindowController*>(opened);
    if (!collage || !waitUntil([&] { return framed(collage); }, kGuardMs) || collage->cellViews().isEmpty()) return nullptr;
    click(collage->cellViews().first());
    if (!waitUntil([&] { return collage->cellViews().first()->holdsFile() && collage->musicBox->isEnabled(); }, kGuardMs)) return nullptr;
    if (!withMusic) return collage;
    if (!chooseInList(collage->musicBox, collage->musicBox->count() - 1)) return nullptr;
    return waitUntil([&] { return collage->cutMusicBtn->isEnabled(); }, kGuardMs) ? collage : nullptr;
}

// The sub-window the collage shows once open() ran, clicked beside on the collage by a real
// click: still above the collage in the window manager's stacking order.
void expectStaysAboveAfterAClickBeside(tools::collage::CollageWindowController* collage, const std::function<void()>& open,
                                       const std::string& name) {
    open();
    ASSERT_TRUE(waitUntil([&] { return collage->openSubWindow() && collage->openSubWindow()->isVisible(); }, kGuardMs))
        << "no " << name << " window";
    QPointer<QWidget> sub = collage->openSubWindow();
    ASSERT_TRUE(waitUntil([&] { return framed(sub) && sub->windowHandle()->isExposed(); }, kGuardMs));
    const std::optional<QPoint> at = pointBeside(collage, sub);
    ASSERT_TRUE(at.has_value()) << "the " << name << " window covers every control of the collage";
    ASSERT_TRUE(realClickAt(*at)) << "xdotool did not click (is the xdotool package installed?)";
    // The manager handles the click before a title change made after it: once it shows the
    // collage's new title, whatever the click made it do is done.
    const QString title = collage->windowTitle();
    const QString marker = title + QStringLiteral(" (clicked)");
    collage->setWindowTitle(marker);
    const bool handled = waitUntil([&] { return managerTitle(collage).contains(marker); }, kGuardMs);
    collage->setWindowTitle(title);
    ASSERT_TRUE(handled) << "the window manager never showed the collage's title";
    const QList<qulonglong> stacked = stackedClients();
    const qsizetype collageAt = stacked.indexOf(qulonglong(collage->winId()));
    const qsizetype subAt = stacked.indexOf(qulonglong(sub->winId()));
    ASSERT_GE(collageAt, 0) << "the collage is not in the window manager's stacking list";
    EXPECT_GT(subAt, collageAt) << "the " << name << " window (" << subAt << " in the stacking list) lies under the collage ("
                                << collageAt << ") after a click on the collage at " << at->x() << "," << at->y();
    EXPECT_TRUE(sub->isVisible());
    EXPECT_TRUE(closeWindow(sub));
    ASSERT_TRUE(waitUntil([&] { return collage->openSubWindow() == nullptr; }, kGuardMs));
    // Closed, it leaves a collage that answers the next click: its aspect box opens its list.
    QAbstractItemView* aspects = collage->aspectBox->view();
    ASSERT_TRUE(realClick(collage->aspectBox));
    EXPECT_TRUE(waitUntil([&] { return aspects->isVisible(); }, kGuardMs))
        << "the collage did not answer a click after the " << name << " window closed";
    if (aspects->isVisible()) collage->aspectBox->hidePopup();
}

TEST_P(CollageSubWindowAbove, TrimAndCropStaysAboveTheCollageWhenTheCollageIsClicked) {
    auto* collage = filledCollage(openWindow(), false);
    ASSERT_NE(collage, nullptr) << "the collage did not open with a clip";
    expectStaysAboveAfterAClickBeside(collage, [&] { click(collage->trimBtn); }, "trim and crop");
}

TEST_P(CollageSubWindowAbove, MusicTrimStaysAboveTheCollageWhenTheCollageIsClicked) {
    auto* collage = filledCollage(openWindow(), true);
    ASSERT_NE(collage, nullptr) << "the collage did not open with a clip and music";
    expectStaysAboveAfterAClickBeside(collage, [&] { click(collage->cutMusicBtn); }, "music trim");
}

TEST_P(CollageSubWindowAbove, FilterWindowStaysAboveTheCollageWhenTheCollageIsClicked) {
    auto* collage = filledCollage(openWindow(), false);
    ASSERT_NE(collage, nullptr) << "the collage did not open with a clip";
    expectStaysAboveAfterAClickBeside(
        collage, [&] { EXPECT_TRUE(chooseInList(collage->filterBox, collage->filterBox->count() - 1)); }, "filter");
}

INSTANTIATE_TEST_SUITE_P(Collage, CollageSubWindowAbove,
                         ::testing::Combine(::testing::Values(languageIndex("en")),
                                            ::testing::Values(std::string("collage"))),
                         galleryCaseName);

// The ten editor tiles open one window, each with another side panel: the cutter's stands for
// them here (an editor takes long to open); the offscreen check opens all ten.
std::vector<std::string> toolWindows() {
    std::vector<std::string> names;
    for (const std::string& name : galleryToolWindowNames())
        if (name.rfind("editor_", 0) != 0 || name == "editor_cut") names.push_back(name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(ToolWindows, DesktopFrames,
                         ::testing::Combine(::testing::ValuesIn(desktopLanguages()),
                                            ::testing::ValuesIn(toolWindows())),
                         galleryCaseName);

}  // namespace
}  // namespace kestrel::test
