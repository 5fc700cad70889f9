/*
 * Lets the user load a subtitle file, set its font, colour and vertical position, and see the
 * result in the preview. subtitleParam_ holds the current choices: the handlers write to it, bring
 * the controls into line and call sendRecord, which goes through the window's applier or, without
 * one, straight to the player. Positions are counted in picture lines from the top, and -1 stands
 * for no position set. Menu choices do nothing until setPlayer has given a player, and a change of
 * file there starts the choices afresh.
 */
#include "editor/subtitle/subtitle_panel.h"

#include <QColorDialog>
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "editor/subtitle/subtitle_fonts.h"
#include "editor/subtitle/subtitle_position.h"
#include "engine/player/DIVuverIzizud.h"
#include "services/help_class.h"
#include "services/language.h"
#include "session/edit/subtitle_record.h"

namespace kestrel::editor {

using kestrel::session::makeSubtitleRecord;

using services::localized;

SubtitlePanel::SubtitlePanel(QWidget* parent) : QWidget(parent), fontFolder_(subtitleFontFolder()) {
    buildUi();
    rebuildSubtitleMenu();
    changelanguage();
}

// The child widgets are destroyed by the QWidget base, after this class's own members are gone, so
// a late editingFinished would run a handler on a panel already half taken down.
SubtitlePanel::~SubtitlePanel() {
    // A field that loses the focus while the panel goes hands nothing over to it.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->disconnect(this);
}

void SubtitlePanel::buildUi() {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    int row = 0;
    auto titled = [&](const QString& key) {
        QLabel* label = panel::makeLabel(this);
        // Long translations ("Subtitle Color:") take a second line rather than run under the
        // button beside them.
        label->setWordWrap(true);
        // The untranslated key stays on the label, so changelanguage can look the text up again
        // for another language.
        label->setProperty("key", key);
        titledLabels_.append(label);
        return label;
    };
    subtitleMenu_ = new QMenu(this);
    fontMenu_ = new QMenu(this);
    subtitleTypeBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](kestrel::widgets::ZorButton* b) {
        subtitleMenu_->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    subtitleFontStyleBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](kestrel::widgets::ZorButton* b) {
        fontMenu_->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    colorWellBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](auto*) {
        const QColor colour = QColorDialog::getColor(captionColor_.isValid() ? captionColor_ : subtitleParam_.fontColor,
                                                     window(), localized("Subtitle Line Color:"),
                                                     QColorDialog::DontUseNativeDialog);
        if (colour.isValid()) changeSubtitleColor(colour);
    });
    grid->addWidget(titled("subtitleTypelabelStringValue"), row, 0);
    grid->addWidget(subtitleTypeBtn_, row++, 1, 1, 3);
    grid->addWidget(titled("subtitleFontStylelabelStringValue"), row, 0);
    grid->addWidget(subtitleFontStyleBtn_, row++, 1, 1, 3);
    grid->addWidget(titled("Subtitle Line Color:"), row, 0);
    grid->addWidget(colorWellBtn_, row++, 1, 1, 3);
    grid->addWidget(titled("Vertical position:"), row++, 0, 1, 4);
    for (int i = 0; i < 3; ++i) {
        auto* place = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this, i](auto*) { placeSubtitle(i); });
        // The place the subtitle stands at shows pressed in, its title bright.
        place->setSelectedBackgroundImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Cut/btnCommonBlack_Down@2x.png")));
        place->setSelectColor(QColor(255, 255, 255));
        placeButtons_[static_cast<size_t>(i)] = place;
        grid->addWidget(place, row, i + 1);
    }
    ++row;
    positionSlider_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 140, 20), this);
    // The slider takes the room the title column leaves; the value keeps its own beside it.
    positionSlider_->setFixedHeight(20);
    positionSlider_->setMinimumWidth(60);
    positionSlider_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    positionSlider_->setDelegate(this);
    positionSlider_->setProgress(1.0f);
    positionSlider_->setDisable(true);
    positionField_ = panel::makeValueField(this, this);
    positionField_->setFixedWidth(48);
    positionField_->setEnabled(false);
    positionSteppers_[0] = panel::makeStepperButton(this, true, [this](auto*) { stepPosition(+1); });
    positionSteppers_[1] = panel::makeStepperButton(this, false, [this](auto*) { stepPosition(-1); });
    grid->addWidget(titled("Position:"), row, 0);
    auto* positionRow = new QHBoxLayout;
    positionRow->addWidget(positionSlider_, 1);
    positionRow->addSpacing(6);
    positionRow->addWidget(positionField_);
    auto* steppers = new QVBoxLayout;
    steppers->addWidget(positionSteppers_[0]);
    steppers->addWidget(positionSteppers_[1]);
    positionRow->addLayout(steppers);
    grid->addLayout(positionRow, row++, 1, 1, 3);
    grid->setRowStretch(row, 1);
    // A typed position is taken when the field is left or Return is pressed: one beyond the
    // picture is ignored (the field shows the position in force again).
    QObject::connect(positionField_, &QLineEdit::editingFinished, this, [this] { positionFieldCommitted(); });
    enableFileControls();
}

// Text that is no number, a blank field included, is refused too, and with no position set the
// field goes back to blank. If the height is unknown (0) there is no upper limit. With a height of
// 1080, "1200" is refused, while "1000" goes on to be clamped for the font size.
void SubtitlePanel::positionFieldCommitted() {
    bool ok = false;
    const int value = positionField_->text().trimmed().toInt(&ok);
    const int height = videoHeight();
    if (!ok || value < 0 || (height > 0 && value > height) || !positionField_->isEnabled()) {
        positionField_->setText(subtitleParam_.positon >= 0 ? QString::number(subtitleParam_.positon) : QString());
        return;
    }
    applyPosition(clampedSubtitlePosition(value, height, subtitleParam_.fontSize));
}

// Brings the controls into line with the file in subtitleParam_: they work for a loaded file
// without styles of its own. The font button also needs a font list, so ensureFontList has to run
// before this on a first load.
void SubtitlePanel::enableFileControls() {
    const QString& path = subtitleParam_.subtitlePath;
    const bool loaded = !path.isEmpty();
    const bool styled = loaded && isStyledSubtitleFile(path);
    // An ass or ssa file keeps its own fonts, colours and placement: these controls would not
    // change it, and say so.
    const QString why = styled ? localized("SubtitleStyledFileTip") : QString();
    colorWellBtn_->setEnabled(loaded && !styled);
    subtitleFontStyleBtn_->setEnabled(loaded && !styled && !subtitleParam_.fontPathList.isEmpty());
    positionField_->setEnabled(loaded && !styled);
    positionSlider_->setDisable(!(loaded && !styled));
    QList<QWidget*> placing{colorWellBtn_, subtitleFontStyleBtn_, positionField_, positionSlider_};
    for (kestrel::widgets::ZorButton* button : placeButtons_) {
        button->setEnabled(loaded && !styled);
        placing << button;
    }
    for (kestrel::widgets::ZorButton* stepper : positionSteppers_) {
        // The steppers are just switched off here; a press in the position field is what switches
        // them on.
        if (!loaded || styled) stepper->setEnabled(false);
        placing << stepper;
    }
    for (QWidget* control : placing) control->setToolTip(why);
    if (!loaded || styled) positionField_->clear();
}

void SubtitlePanel::changelanguage() {
    for (QLabel* label : titledLabels_) {
        label->setText(localized(label->property("key").toString()));
        // The title column holds the longest word ("Untertitelfarbe:"), which cannot wrap: the
        // font shrinks to a floor size until it does.
        constexpr int kTitleColumnWidth = 108;
        // Measures the widest single word, since wrapping can break a title at spaces but not
        // inside a word. If that word takes 120 pixels at 13 points and 104 at 11, the loop stops
        // at 11 because 106 fits in 108.
        int widestWord = 0;
        for (int points = 13; points >= 10; --points) {
            QFont font = label->font();
            font.setPointSize(points);
            label->setFont(font);
            widestWord = 0;
            const QFontMetricsF metrics(font);
            for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                widestWord = std::max(widestWord, static_cast<int>(std::ceil(metrics.horizontalAdvance(word))));
            if (widestWord + 2 <= kTitleColumnWidth) break;
        }
        // At the smallest size a word may still be too wide; the cap then keeps the column from
        // growing.
        label->setMinimumWidth(std::min(widestWord + 2, kTitleColumnWidth));
    }
    subtitleFontStyleBtn_->setContentTitle(localized("Font"));
    colorWellBtn_->setContentTitle(localized("subtitleColorBtnTitle"));
    placeButtons_[0]->setContentTitle(localized("Top"));
    placeButtons_[1]->setContentTitle(localized("Center"));
    placeButtons_[2]->setContentTitle(localized("Bottom"));
    // captionPath_ keeps the last file even after "No Subtitle" was chosen, so the menu index has
    // to be checked as well. A file name on the button needs no translation and stays.
    if (captionPath_.isEmpty() || selectSubtitleMenuItemIndex_ == 0) subtitleTypeBtn_->setContentTitle(localized("No Subtitle"));
    rebuildSubtitleMenu();
}

// Files are told apart by pointer, not by content, and a null one counts as a change. For the same
// file the choices survive and are sent again at the end, because the new player has not received
// them.
void SubtitlePanel::setPlayer(kestrel::player::DIVuverIzizud* player, kestrel::model::SimpleDataPtr fileData) {
    player_ = player;
    // Another file starts without a subtitle, and the panel names none; a preview made again for
    // the same file keeps it.
    if (!fileData || fileData != fileData_) {
        subtitleParam_ = kestrel::model::SubtitleParam();
        captionPath_.clear();
        captionColor_ = QColor();
        loadedFiles_.clear();
        selectSubtitleMenuItemIndex_ = 0;
        subtitleTypeBtn_->setContentTitle(localized("No Subtitle"));
        rebuildSubtitleMenu();
        showDefaultPosition();
    }
    fileData_ = std::move(fileData);
    enableFileControls();
    if (player_ && !subtitleParam_.subtitlePath.isEmpty()) sendRecord();
}

// Height of the picture as the user sees it: a quarter turn swaps the sides, so a 1920 x 1080 file
// turned by 90 or -270 degrees gives 1920. Without file data the player's frame height is used,
// and without a player the result is 0, which callers treat as unknown.
int SubtitlePanel::videoHeight() const {
    if (fileData_ && fileData_->sourceData.height > 0) {
        const int angle = std::abs(userTurn_ ? userTurn_() : 0) % 360;
        return (angle == 90 || angle == 270) ? fileData_->sourceData.width : fileData_->sourceData.height;
    }
    return player_ ? player_->frameHeight() : 0;
}

// The actions carry list indexes and translated titles, so the menu must be rebuilt whenever
// loadedFiles_ or the language changes.
void SubtitlePanel::rebuildSubtitleMenu() {
    subtitleMenu_->clear();
    QStringList titles = subtitleMenuTitles();
    for (int i = 0; i < titles.size(); ++i)
        subtitleMenu_->addAction(titles[i], this, [this, i] { chooseSubtitleMenuItem(i); });
}

// The order here is the one chooseSubtitleMenuItem decodes: with two loaded files, 0 is no
// subtitle, 1 and 2 are the files, and 3 opens the file dialog.
QStringList SubtitlePanel::subtitleMenuTitles() const {
    QStringList titles{localized("No_subtitleItemTitle")};
    for (const QString& path : loadedFiles_) titles.append(QFileInfo(path).fileName());
    titles.append(localized("Load_otherItemTitle"));
    return titles;
}

void SubtitlePanel::chooseSubtitleMenuItem(int index) {
    if (!player_) return;
    const int last = static_cast<int>(loadedFiles_.size()) + 1;
    selectSubtitleMenuItemIndex_ = index;
    if (index == last) return openLoadPanel();
    if (index == 0) {
        // Clearing the path alone takes the subtitle away; font, colour and position stay for the
        // next file picked from the menu.
        subtitleParam_.subtitlePath.clear();
        subtitleTypeBtn_->setContentTitle(localized("No Subtitle"));
        enableFileControls();
        sendRecord();
    } else if (index >= 1 && index < last) {
        // Any file loaded before can be shown again.
        captionPath_ = loadedFiles_[index - 1];
        // Unlike a fresh load, this does not reset the position.
        subtitleParam_.subtitlePath = captionPath_;
        subtitleTypeBtn_->setContentTitle(QFileInfo(captionPath_).fileName());
        enableFileControls();
        sendRecord();
    }
}

void SubtitlePanel::openLoadPanel() {
    const QStringList chosen = panel::runOpenPanel(window(), localized("Pleaseselectthesubtitlefilestring"),
                                                   {"ass", "ssa", "srt", "ASS", "SSA", "SRT"});
    if (chosen.isEmpty()) return;
    // One file is taken even if the dialog returns several.
    const QString path = chosen.last();
    const SubtitleCheck check = loadSubtitleFile(path);
    if (!check.ok) panel::showAlert(this, alertPresenter_, localized(check.messageKey).arg(QFileInfo(path).fileName()));
}

// The folder is searched on the first load rather than when the panel is built, and not again
// while the list has entries. A font path already set is kept; with no fonts found the index is -1
// and the path stays empty.
void SubtitlePanel::ensureFontList() {
    if (!subtitleParam_.fontPathList.isEmpty()) return;
    subtitleParam_.fontPathList = listSubtitleFontFiles(fontFolder_);
    const int index = defaultSubtitleFontIndex(subtitleParam_.fontPathList);
    if (subtitleParam_.fontPath.isEmpty() && index >= 0) {
        subtitleParam_.fontSelectIndex = index;
        subtitleParam_.fontPath = fontFolder_ + "/" + subtitleParam_.fontPathList[index];
    }
    rebuildFontMenu();
}

void SubtitlePanel::rebuildFontMenu() {
    fontMenu_->clear();
    for (int i = 0; i < subtitleParam_.fontPathList.size(); ++i)
        fontMenu_->addAction(subtitleParam_.fontPathList[i], this, [this, i] { chooseFont(i); });
}

// Both checks come before any member is changed, so a refused file leaves the current subtitle,
// menu and preview as they were.
SubtitleCheck SubtitlePanel::loadSubtitleFile(const QString& path) {
    SubtitleCheck check = checkSubtitleFile(path);
    if (!check.ok) return check;
    // Tries the record on a copy that differs in the path alone.
    if (!makeSubtitleRecord([&] {
            kestrel::model::SubtitleParam probe = subtitleParam_;
            probe.subtitlePath = path;
            return probe;
        }())) {
        return {false, "subtitlePathTooLongMessage"};
    }
    ensureFontList();
    captionPath_ = path;
    // Removing before prepending keeps a file from being listed twice and puts the newest at menu
    // index 1: loading b into a, b gives b, a.
    loadedFiles_.removeAll(path);
    loadedFiles_.prepend(path);
    rebuildSubtitleMenu();
    subtitleTypeBtn_->setContentTitle(QFileInfo(path).fileName());
    selectSubtitleMenuItemIndex_ = 1;
    if (!subtitleParam_.fontColor.isValid()) subtitleParam_.fontColor = Qt::white;
    // Must come before showDefaultPosition, which compares the position with the three places and
    // would otherwise leave the old one pressed in.
    subtitleParam_.positon = -1;
    subtitleParam_.subtitlePath = captionPath_;
    showDefaultPosition();
    sendRecord();
    enableFileControls();
    return check;
}

bool SubtitlePanel::colourEnabled() const { return colorWellBtn_->isEnabled(); }

// With an applier the window gathers the whole edit state itself. Otherwise a state is built that
// has just the subtitle filled in, and kPreviewSubtitle names that as the one part to apply.
void SubtitlePanel::sendRecord() {
    if (!player_) return;
    if (previewApplier_) {
        previewApplier_(kestrel::session::kPreviewSubtitle, {});
        return;
    }
    kestrel::session::EditState state;
    state.subtitle = subtitleParamForExport();
    kestrel::session::applyToPreview(player_, state, fileData_ ? *fileData_ : kestrel::model::SimpleData{},
                                     kestrel::session::kPreviewSubtitle);
}

void SubtitlePanel::chooseFont(int index) {
    if (index < 0 || index >= subtitleParam_.fontPathList.size()) return;
    // The list holds paths relative to the font folder, while fontPath holds the full one.
    subtitleParam_.fontPath = fontFolder_ + "/" + subtitleParam_.fontPathList[index];
    subtitleParam_.fontSelectIndex = index;
    sendRecord();
}

void SubtitlePanel::changeSubtitleColor(const QColor& colour) {
    // Kept apart from fontColor, which loading may set to white by default: a valid captionColor_
    // means the user picked a colour, and subtitleParamForExport lets it win.
    captionColor_ = colour;
    subtitleParam_.fontColor = colour;
    sendRecord();
}

// Common end of the slider, place buttons, steppers and typed values. It does not clamp, so
// callers pass a position already brought into range.
void SubtitlePanel::applyPosition(int position) {
    subtitleParam_.positon = position;
    const int height = videoHeight();
    if (height > 0) positionSlider_->setProgress(static_cast<float>(double(position) / height));
    // Setting the text moves the cursor to its end, so a field that already reads right is left
    // alone.
    if (positionField_->text() != QString::number(position)) positionField_->setText(QString::number(position));
    showChosenPlace();
    sendRecord();
}

void SubtitlePanel::showDefaultPosition() {
    // No position set: the caption sits at the bottom, where the slider's end shows it.
    positionSlider_->setProgress(1.0f);
    positionField_->clear();
    showChosenPlace();
}

// A place button is pressed in just when the position equals the line computed for that place, so
// it can light up after a typed value too. With no position set, none is.
void SubtitlePanel::showChosenPlace() {
    const int position = subtitleParam_.positon;
    for (int i = 0; i < 3; ++i) {
        const bool chosen = position >= 0 && videoHeight() > 0 &&
                            position == subtitlePositionForPlace(static_cast<SubtitlePlace>(i), videoHeight(), subtitleParam_.fontSize);
        placeButtons_[size_t(i)]->setSelected(chosen);
    }
}

void SubtitlePanel::setPositionProgress(float progress) {
    applyPosition(subtitlePositionFromProgress(progress, videoHeight(), subtitleParam_.fontSize));
    // applyPosition has set the slider from the clamped line, which can differ from where the user
    // holds it; this puts it back under the pointer.
    positionSlider_->setProgress(progress);
}

void SubtitlePanel::placeSubtitle(int place) {
    static const float kProgress[] = {0.0f, 0.5f, 1.0f};
    if (place < 0 || place > 2) return;
    applyPosition(subtitlePositionForPlace(static_cast<SubtitlePlace>(place), videoHeight(), subtitleParam_.fontSize));
    // The line for a place also depends on the font size and need not match an even fraction of
    // the height, so the slider is set to the exact start, middle or end.
    positionSlider_->setProgress(kProgress[place]);
}

void SubtitlePanel::stepPosition(int delta) {
    applyPosition(clampedSubtitlePosition(positionField_->text().toInt() + delta, videoHeight(), subtitleParam_.fontSize));
}

void SubtitlePanel::actionProgressForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider, float progress) {
    if (slider == positionSlider_) setPositionProgress(progress);
}

// The steppers work while the position field was the last field pressed; a press in another field
// that reports here turns them off.
void SubtitlePanel::actionMouseDownForTextFieldBlock(kestrel::widgets::RDTextField* field) {
    const bool placeable = !subtitleParam_.subtitlePath.isEmpty() && !isStyledSubtitleFile(subtitleParam_.subtitlePath);
    for (auto* stepper : positionSteppers_) stepper->setEnabled(field == positionField_ && placeable);
}

// Works on a copy, so the font and position hidden for a styled file are still there when an srt
// file is chosen again. sendRecord uses it as well when there is no applier, which keeps that
// preview in step with the export.
kestrel::model::SubtitleParam SubtitlePanel::subtitleParamForExport() const {
    kestrel::model::SubtitleParam param = subtitleParam_;
    if (captionColor_.isValid()) param.fontColor = captionColor_;
    if (isStyledSubtitleFile(param.subtitlePath)) {
        // The file's own styles decide: no font and no place of the panel's.
        param.fontPath.clear();
        param.positon = -1;
    }
    return param;
}

}  // namespace kestrel::editor
