/*
 * Asks for one number in a modal dialog with a title, a message, a caption and a unit beside the
 * field. The caller fills it through setTexts and setValueText, runs it and then reads answer.
 * While the user types, capValue holds the number to maxNumber_. leadingNumber does the parsing
 * for both the cap and the answer, so the two agree on what a text is worth.
 */
#include "tools/splitter/alert_input_window_controller.h"

#include "services/language.h"
#include "tools/shared/kit_controls.h"
#include "widgets/dialogs/app_icon.h"
#include "widgets/image_view.h"
#include "widgets/rd_text_field.h"
#include "widgets/tool_window.h"
#include "widgets/zor_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <cmath>

namespace kestrel::tools::splitter {

namespace kit = kestrel::tools::shared;

double leadingNumber(const QString& text) {
    // Only a number at the start counts, with a point or a comma as its decimal sign: "12,5 MB"
    // gives 12.5, while "abc" and ".5" give 0. Groups of thousands are not known, so "1,234" is
    // read as 1.234.
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d+(?:[.,]\\d+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    return match.hasMatch() ? match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble() : 0;
}

AlertInputWindowController::AlertInputWindowController(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setMinimumSize(420, 196);
    kestrel::widgets::applyToolWindowLook(this);
    setLayoutDirection(Qt::LeftToRight);
    logoView = new kestrel::widgets::ImageView(this);
    logoView->setFixedSize(40, 40);
    logoView->setImage(kestrel::widgets::applicationIcon());
    titleLabel_ = kit::toolLabel(this, 16, kit::kToolText);
    messageLabel_ = kit::toolLabel(this, 15, kit::kToolText);
    messageLabel_->setWordWrap(true);
    customLabel_ = kit::toolLabel(this, 15, kit::kToolText);
    exLabel_ = kit::toolLabel(this, 15, kit::kToolText);
    QWidget* valueBox = kit::toolPanel(this, kit::kToolWell, 3, QStringLiteral("customValueBox"), 1);
    valueBox->setFixedSize(110, 28);
    auto* valueRow = new QHBoxLayout(valueBox);
    valueRow->setContentsMargins(6, 0, 6, 0);
    customValueTextField = new kestrel::widgets::RDTextField(valueBox);
    customValueTextField->setObjectName(QStringLiteral("customValueTextField"));
    customValueTextField->setFrame(false);
    customValueTextField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: rgb(170,177,185); font-size: 15px; }"));
    customValueTextField->setPointColor(kit::kToolText);
    customValueTextField->setEnabled(true);
    kit::keepLeftToRight(customValueTextField);
    valueRow->addWidget(customValueTextField);
    okBtn = kit::titledButton(this, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"), kit::kToolText,
                              QStringLiteral("okBtn"));
    cancelBtn = kit::titledButton(this, QStringLiteral("ZantImage/Reverse/btnCommon"), QStringLiteral(".png"), kit::kToolText,
                                  QStringLiteral("cancelBtn"));
    kit::setButtonTitle(okBtn, services::localized(QStringLiteral("alertOKBtn")));
    kit::setButtonTitle(cancelBtn, services::localized(QStringLiteral("alertCancelBtn")));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->addWidget(logoView, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(titleLabel_, 0, 1, 1, 3);
    grid->addWidget(messageLabel_, 1, 1, 1, 3);
    grid->addWidget(customLabel_, 2, 1);
    grid->addWidget(valueBox, 2, 2);
    grid->addWidget(exLabel_, 2, 3);
    // The unit's column takes the spare width, which keeps the caption, the field and the unit
    // close together when the dialog is widened.
    grid->setColumnStretch(3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelBtn);
    buttons->addWidget(okBtn);
    grid->addLayout(buttons, 3, 0, 1, 4);

    // textEdited comes only from the user's typing. A text set through setValueText is therefore
    // not capped, and the text capValue writes does not call it again.
    connect(customValueTextField, &QLineEdit::textEdited, this, [this] { capValue(); });
    // Return and OK accept whatever the field holds, without a check; answer sorts out unusable
    // values afterwards.
    connect(customValueTextField, &QLineEdit::returnPressed, this, &QDialog::accept);
    okBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { accept(); });
    cancelBtn->setMouseDownAction([this](kestrel::widgets::ZorButton*) { reject(); });
    customValueTextField->setFocus();
    kit::applyToolTextDirection(this);
}

void AlertInputWindowController::setTexts(const QString& title, const QString& information,
                                          const QString& customTitle, const QString& unit) {
    titleLabel_->setText(title);
    messageLabel_->setText(information);
    customLabel_->setText(customTitle);
    exLabel_->setText(unit);
    setWindowTitle(title);
}

void AlertInputWindowController::setValueText(const QString& text) { customValueTextField->setText(text); }

QString AlertInputWindowController::valueText() const { return customValueTextField->text(); }

void AlertInputWindowController::capValue() {
    // The fraction is cut off, not rounded, so the replacement cannot exceed a positive maximum:
    // with 12.7, typing 13 gives 12, where rounding would give 13 again. A typed 12.5 is below the
    // limit and stays as it is.
    if (leadingNumber(valueText()) > maxNumber_)
        customValueTextField->setText(QString::number(long(std::trunc(maxNumber_))));
}

QString AlertInputWindowController::answer() const {
    // An empty string stands for no answer: the dialog was cancelled or not yet accepted, or the
    // text starts with no number above zero. Otherwise the text is returned as typed, with any
    // comma or trailing letters, so a caller that needs the value has to parse it.
    if (result() != QDialog::Accepted || leadingNumber(valueText()) <= 0) return QString();
    return valueText();
}

}  // namespace kestrel::tools::splitter
