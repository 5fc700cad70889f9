#include "tools/shared/simple_alert.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "services/language.h"

namespace kestrel::tools::shared {

namespace {

// Room a title bar takes beside its title: the icon, the window buttons and the margins.
constexpr int kTitleBarControls_px = 160;

// A box with a short message would be narrower than its title: a window manager then elides
// the title ("Eas…tter"). The box is kept wide enough for the whole title in a bold title font.
void keepTitleWhole(QMessageBox& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int wanted = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarControls_px;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

}  // namespace

void showSimpleAlert(QWidget* window, const QString& message) {
    QMessageBox box(QMessageBox::Warning, window->windowTitle(), window->windowTitle(), QMessageBox::Ok, window);
    box.setInformativeText(message);
    box.button(QMessageBox::Ok)->setText(services::localized(QStringLiteral("OKBtnTitle")));
    keepTitleWhole(box);
    box.exec();
}

}  // namespace kestrel::tools::shared
