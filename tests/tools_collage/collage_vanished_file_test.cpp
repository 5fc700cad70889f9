// A cell whose file went away after it was loaded (deleted, or its drive removed), and then the
// collage rebuilt by a filter, an aspect or a layout chosen in the window: the preview still shows
// every other cell, the border and the music, the vanished cell's place stays empty, and the
// export refuses naming the file. Driven through the window's own controls, with the program's
// dark look installed.
#include "engine/editing/preview_view.h"
#include "services/language.h"
#include "session/preview/collage_preview.h"
#include "tests/tools_collage/collage_test_helpers.h"
#include "tools/collage/collage_cell_view.h"
#include "tools/collage/collage_filter_window.h"
#include "widgets/dialogs/dark_look.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

using namespace kestrel::test;
using namespace kestrel::tools::collage;

namespace collage_vanished_file_test {
namespace {

enum class Rebuild { Filter, Aspect, Layout };

struct VanishCase {
    const char* name;
    Rebuild rebuild;
    int vanishedCell;  // of the 2 x 2 grid: red clip, lime clip, blue clip, yellow picture
};

const VanishCase kCases[] = {
    {"SecondClipThenAFilter", Rebuild::Filter, 1},
    {"FirstClipThenAnAspect", Rebuild::Aspect, 0},
    {"PictureThenALayout", Rebuild::Layout, 3},
};

void PrintTo(const VanishCase& c, std::ostream* os) { *os << c.name; }

constexpr int kGrid = 8;           // the layout list's 2 x 2 grid
constexpr int kThreeRows = 16;     // two columns of three rows: the first four cells keep their files
constexpr int kSquareAspect = 2;   // 1 : 1

class CollageVanishedFile : public ::testing::TestWithParam<VanishCase> {
protected:
    // The look the program runs with (dark_look.h), installed once as the program does.
    static void SetUpTestSuite() { kestrel::widgets::applyDarkLook(); }
};

// The colour the preview shows around a point of its frame (fractions from the top left).
QColor shownAt(const QImage& picture, double fx, double fy) {
    return picture.pixelColor(std::clamp(int(fx * picture.width()), 0, picture.width() - 1),
                              std::clamp(int(fy * picture.height()), 0, picture.height() - 1));
}

bool near(const QColor& got, const QColor& want) {
    return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
           std::abs(got.blue() - want.blue()) < 40;
}

QString text(const QColor& c) { return QStringLiteral("(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

struct Expectation {
    QString what;
    double fx = 0, fy = 0;
    QColor colour;
};

}  // namespace

TEST_P(CollageVanishedFile, TheOtherCellsBorderAndMusicStayAndTheExportNamesTheFile) {
    const VanishCase c = GetParam();
    TempDir media, out;
    const std::string files[4] = {colourClip(media, "red", "red", 2.0), colourClip(media, "lime", "lime", 2.0),
                                  colourClip(media, "blue", "blue", 2.0), colourPicture(media, "yellow", "yellow")};
    const QColor colours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 255, 0)};
    CollageHarness h;
    h.chooseLayout(kGrid);
    ASSERT_EQ(h.w().cellViews().size(), 4);
    for (int i = 0; i < 4; ++i) h.fillCell(i, files[i]);
    // The widest border (the slider dragged to its end) and the music from the menu's last entry.
    QSlider* width = h.w().borderWidthSlider;
    const QPoint grip = sliderGrip(width);
    drag(width, grip, QPoint(width->width() - 1, grip.y()), 6);
    ASSERT_EQ(h.w().borderWidth(), 20.0f);
    h.panelAnswers << QString::fromStdString(toneFile(media, "tone", 3.0));
    h.choose(h.w().musicBox, h.w().musicBox->count() - 1);
    ASSERT_EQ(h.w().musicBox->currentIndex(), 1);
    ASSERT_TRUE(h.alerts.isEmpty()) << h.alerts.join(", ").toStdString();
    ASSERT_TRUE(h.w().preview()->holdsMusic());

    const QString vanished = QString::fromStdString(files[c.vanishedCell]);
    ASSERT_TRUE(QFile::remove(vanished));

    bool inverted = false;
    switch (c.rebuild) {
    case Rebuild::Filter: {
        h.choose(h.w().filterBox, h.w().filterBox->count() - 1);
        auto* filters = qobject_cast<CollageFilterWindow*>(h.w().openSubWindow());
        ASSERT_NE(filters, nullptr);
        int row = -1;
        for (int i = 0; i < filters->entries().size(); ++i)
            if (filters->entries()[i].id == "builtin.negative") row = i;
        ASSERT_GE(row, 0);
        clickAt(filters->list->viewport(), filters->list->visualItemRect(filters->list->item(row)).center());
        click(filters->okBtn);
        ASSERT_TRUE(waitUntil([&] { return h.w().openSubWindow() == nullptr; }, 10000));
        inverted = true;
        break;
    }
    case Rebuild::Aspect:
        h.choose(h.w().aspectBox, kSquareAspect);
        ASSERT_EQ(h.w().aspectIndex(), kSquareAspect);
        break;
    case Rebuild::Layout:
        h.chooseLayout(kThreeRows);
        ASSERT_EQ(h.w().layoutIndex(), kThreeRows);
        break;
    }

    // Each cell's centre shows its colour (through the filter where one was chosen), the vanished
    // cell's is empty; the border runs between the first two cells and along the frame's edge.
    std::vector<Expectation> wanted;
    for (int i = 0; i < 4; ++i) {
        const kestrel::session::CellEdges& e = h.w().cellViews()[i]->cell.show;
        QColor colour = i == c.vanishedCell ? QColor(0, 0, 0) : colours[i];
        if (inverted && i != c.vanishedCell) colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
        wanted.push_back({QStringLiteral("cell %1").arg(i), (e.left + e.right) / 2, (e.top + e.bottom) / 2, colour});
    }
    const kestrel::session::CellEdges& first = h.w().cellViews()[0]->cell.show;
    const QColor border(195, 197, 201);
    wanted.push_back({QStringLiteral("border between cells 0 and 1"), first.right, (first.top + first.bottom) / 2, border});
    wanted.push_back({QStringLiteral("border at the frame's left edge"), 0.003, (first.top + first.bottom) / 2, border});

    auto* view = h.w().playerFrame()->findChild<kestrel::editing::PreviewView*>();
    ASSERT_NE(view, nullptr);
    QStringList wrong;
    const bool shown = waitUntil(
        [&] {
            const QImage picture = view->picture();
            wrong.clear();
            if (picture.isNull()) wrong << QStringLiteral("no picture");
            for (const Expectation& e : wanted) {
                if (picture.isNull()) break;
                const QColor got = shownAt(picture, e.fx, e.fy);
                if (!near(got, e.colour)) wrong << e.what + QStringLiteral(": ") + text(got) + QStringLiteral(" want ") + text(e.colour);
            }
            return wrong.isEmpty();
        },
        20000);
    EXPECT_TRUE(shown) << wrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(h.w().preview()->holdsMusic()) << "the music left the preview";
    EXPECT_TRUE(h.w().cellViews()[c.vanishedCell]->holdsFile()) << "the cell forgot its file";

    // The export refuses and names the file that is gone; nothing is written.
    EXPECT_TRUE(h.exportTo(out.path()).empty());
    ASSERT_EQ(h.alerts.size(), 1) << h.alerts.join(", ").toStdString();
    EXPECT_TRUE(h.alerts.first().contains(QFileInfo(vanished).fileName())) << h.alerts.first().toStdString();
    EXPECT_TRUE(h.alerts.first().contains(services::localized(QStringLiteral("FailureSourceMissing"))))
        << h.alerts.first().toStdString();
    EXPECT_TRUE(QDir(QString::fromStdString(out.path())).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Rebuilds, CollageVanishedFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<VanishCase>& info) { return std::string(info.param.name); });

}  // namespace collage_vanished_file_test
