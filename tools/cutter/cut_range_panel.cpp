/*
 * Previews one video or audio file and lets the user choose the part to cut, held as start_us_ and
 * stop_us_ in microseconds. Committed times, the set buttons and a reset go through commitRange(),
 * which stores the range, redraws the controls and emits rangeEdited. A handle drag stores as it
 * moves and emits on release, while setRange() stores without emitting. loadFile() brings in the
 * player and the range, and unload() returns the panel to its empty state. CutRules decides
 * whether a bad time is refused with an alert or moved to a valid one, and whether range play
 * repeats.
 */
#include "tools/cutter/cut_range_panel.h"

#include "widgets/view_frame.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "engine/player/DIVuverIzizud.h"
#include "platform/atomic_image_write.h"
#include "services/help_class.h"
#include "services/language.h"
#include "services/output_name.h"
#include "tools/cutter/cutter_look.h"
#include "tools/cutter/time_box.h"
#include "tools/shared/handle_gap.h"
#include "widgets/zor_button.h"

namespace kestrel::tools::cutter {

using services::localized;
using kestrel::widgets::ZorButton;

namespace {
// While the timer runs, the elapsed time and the bar's marker are refreshed ten times a second.
// seekUs() updates both itself, so they are also right when nothing plays.
constexpr int kTickMs = 100;
// The step keys move the preview by a tenth of a second.
constexpr int64_t kStepUs = 100'000;
// Easy cutter: set start and set end keep the ends this share of the file apart.
constexpr double kSetMargin = 0.02;
}  // namespace

// The Easy rules show times to the millisecond (3 digits), the others to a hundredth of a second
// (2 digits). unitUs() derives the shortest range from the same number, so the two have to change
// together.
CutRangePanel::CutRangePanel(CutRules rules, QWidget* parent)
    : QWidget(parent), rules_(rules), fractionDigits_(rules == CutRules::Easy ? 3 : 2) {
    build();
    timer_ = new QTimer(this);
    timer_->setInterval(kTickMs);
    connect(timer_, &QTimer::timeout, this, &CutRangePanel::tick);
    // An edit during range play moves the end the player stops at.
    connect(this, &CutRangePanel::rangeEdited, this, &CutRangePanel::followRange);
    // Has to come last: unload() stops timer_ and writes to the widgets build() made.
    unload();
}

// The child widgets outlive this body, since the QWidget base destroys them afterwards. The
// delegates and the box signals are cut first, so none of them calls into a panel that is already
// half gone.
CutRangePanel::~CutRangePanel() {
    cutBar_->setDelegate(nullptr);
    volumeSlider_->setDelegate(nullptr);
    // A field that loses the focus while the panel goes commits nothing.
    for (TimeBox* box : {startBox_, stopBox_}) disconnect(box, nullptr, this, nullptr);
    if (player_) {
        player_->stop();
        // Taken out of playerArea_, so that Qt's deletion of child widgets does not reach the
        // player's view.
        if (QWidget* view = player_->view()) view->setParent(nullptr);
    }
}

// Runs once, from the constructor. The widgets are made before the actions and shortcuts that use
// them are bound, and the captions are filled in at the end by retranslate().
void CutRangePanel::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    playerArea_ = new QWidget(this);
    playerArea_->setAutoFillBackground(true);
    QPalette dark = playerArea_->palette();
    dark.setColor(QPalette::Window, QColor(23, 23, 23));
    playerArea_->setPalette(dark);
    playerArea_->setMinimumSize(480, 270);
    // The preview takes the focus when clicked, so the keys the hints name reach the panel and
    // not a time field, which would eat them.
    playerArea_->setFocusPolicy(Qt::ClickFocus);
    playerArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    audioPicture_ = new QLabel(playerArea_);
    audioPicture_->setAlignment(Qt::AlignCenter);
    audioPicture_->setPixmap(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Cut/FileList/imgAudio.bmp")));
    audioPicture_->hide();
    column->addWidget(playerArea_, 1);

    // Transport bar.
    auto* transport = new QHBoxLayout;
    transport->setSpacing(6);
    playBtn_ = pictureButton(QStringLiteral("ZantImage/GifMaker/btnPlay"), QStringLiteral("@2x.png"), this);
    playRangeBtn_ = pictureButton(QStringLiteral("ZantImage/GifMaker/btnPreview"), QStringLiteral("@2x.png"), this);
    stopBtn_ = pictureButton(QStringLiteral("ZantImage/GifMaker/btnStop"), QStringLiteral("@2x.png"), this);
    formatBtn_ = pictureButton(QStringLiteral("ZantImage/Join/btnCaptureSet"), QStringLiteral(".png"), this);
    snapshotBtn_ = pictureButton(QStringLiteral("ZantImage/Join/btnCapture"), QStringLiteral("@2x.png"), this);
    muteBtn_ = pictureButton(QStringLiteral("ZantImage/Reverse/btnOpenVolume"), QStringLiteral("@2x.png"), this);
    volumeSlider_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 90, 20), this);
    volumeSlider_->setFixedSize(90, 20);
    // The slider's 0 to 1 stands for a volume of 0 to 2, so the middle is the normal level 1.0.
    volumeSlider_->setProgress(0.5f);
    volumeSlider_->setTickrefresh(true);
    volumeSlider_->setDelegate(this);
    elapsedLabel_ = dimLabel(this, 12);
    totalLabel_ = dimLabel(this, 12);
    // Times keep their digit order when the interface runs right to left.
    for (QLabel* label : {elapsedLabel_, totalLabel_}) label->setLayoutDirection(Qt::LeftToRight);
    transport->addWidget(playBtn_);
    transport->addWidget(playRangeBtn_);
    transport->addWidget(stopBtn_);
    transport->addSpacing(8);
    transport->addWidget(elapsedLabel_);
    transport->addWidget(dimLabel(this, 12, QStringLiteral("/")));
    transport->addWidget(totalLabel_);
    transport->addStretch(1);
    transport->addWidget(formatBtn_);
    transport->addWidget(snapshotBtn_);
    transport->addSpacing(8);
    transport->addWidget(muteBtn_);
    transport->addWidget(volumeSlider_);
    column->addLayout(transport);

    cutBar_ = new kestrel::widgets::RDCutProgressView(QRectF(0, 0, 480, 40), this);
    cutBar_->setIsNew(true);
    cutBar_->setFixedHeight(40);
    cutBar_->setDelegate(this);
    column->addWidget(cutBar_);

    // Time boxes, the range length and the set-start and set-end buttons.
    auto* times = new QHBoxLayout;
    times->setSpacing(6);
    startCaption_ = dimLabel(this, 12);
    stopCaption_ = dimLabel(this, 12);
    startBox_ = new TimeBox(fractionDigits_, this);
    stopBox_ = new TimeBox(fractionDigits_, this);
    setStartBtn_ = pictureButton(QStringLiteral("ZantImage/Join/btnSetStart"), QStringLiteral("@2x.png"), this);
    setStopBtn_ = pictureButton(QStringLiteral("ZantImage/Join/btnSetEnd"), QStringLiteral("@2x.png"), this);
    durationPart_ = new QWidget(this);
    auto* duration = new QHBoxLayout(durationPart_);
    duration->setContentsMargins(0, 0, 0, 0);
    duration->setSpacing(6);
    durationCaption_ = dimLabel(durationPart_, 12);
    durationValue_ = dimLabel(durationPart_, 12, QStringLiteral("00:00:00"));
    duration->addWidget(durationCaption_);
    duration->addWidget(durationValue_);
    durationValue_->setLayoutDirection(Qt::LeftToRight);
    times->addWidget(startCaption_);
    times->addWidget(startBox_);
    times->addWidget(setStartBtn_);
    times->addSpacing(12);
    times->addWidget(stopCaption_);
    times->addWidget(stopBox_);
    times->addWidget(setStopBtn_);
    times->addSpacing(12);
    times->addWidget(durationPart_);
    times->addStretch(1);
    column->addLayout(times);
    timesRow_ = times;

    extraRow_ = new QWidget(this);
    auto* extra = new QHBoxLayout(extraRow_);
    extra->setContentsMargins(0, 0, 0, 0);
    extra->setSpacing(8);
    column->addWidget(extraRow_);

    // Pauses only when the whole file is playing. During range play the same button switches to
    // normal play from the current position instead; the range button next to it works the other
    // way round.
    playBtn_->setMouseDownAction([this](ZorButton*) { isPlaying() && !playingRange_ ? pause() : play(); });
    playRangeBtn_->setMouseDownAction([this](ZorButton*) { isPlayingRange() ? pause() : playRange(); });
    stopBtn_->setMouseDownAction([this](ZorButton*) { stop(); });
    setStartBtn_->setMouseDownAction([this](ZorButton*) { setStartAtPosition(); });
    setStopBtn_->setMouseDownAction([this](ZorButton*) { setStopAtPosition(); });
    muteBtn_->setMouseDownAction([this](ZorButton*) { toggleMute(); });
    formatMenu_ = new QMenu(this);
    for (const char* key : {"png", "jpg", "bmp"}) {
        QString title = localized(QString::fromLatin1(key));
        // Quote marks around a translated title are dropped, and a format whose title comes out
        // empty gets no menu entry.
        title.remove(QLatin1Char('"'));
        if (title.isEmpty()) continue;
        // Capturing the bare pointer is fine here, as key points to a string literal, which lives
        // as long as the program.
        formatMenu_->addAction(title, this, [this, key] { snapshotFormat_ = QString::fromLatin1(key); });
    }
    formatBtn_->setMouseDownAction([this](ZorButton* b) {
        if (player_) formatMenu_->popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    snapshotBtn_->setMouseDownAction([this](ZorButton*) { Q_EMIT snapshotRequested(); });
    // Both boxes share the same handlers; the flag captured here tells them which end was edited.
    for (TimeBox* box : {startBox_, stopBox_}) {
        const bool start = box == startBox_;
        connect(box, &TimeBox::typing, this, [this, start] { boxTyped(start); });
        connect(box, &TimeBox::edited, this, [this, start] { boxCommitted(start); });
        connect(box, &TimeBox::stepped, this, [this, start](int field, int delta) { boxStepped(start, field, delta); });
    }

    // The keys the hint texts name.
    const auto bind = [this](const QKeySequence& keys, std::function<void()> action) {
        auto* shortcut = new QShortcut(keys, this);
        // The keys work wherever the focus is in the window, unless the focused widget takes the
        // key for itself. The check on activation makes them do nothing without a file or while
        // editing is off.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            if (hasFile() && editingEnabled_) action();
        });
    };
    // Unlike the play button, the space bar pauses range play as well.
    bind(QKeySequence(Qt::Key_Space), [this] { isPlaying() ? pause() : play(); });
    bind(QKeySequence(Qt::Key_Left), [this] { stepBy(-kStepUs); });
    bind(QKeySequence(Qt::Key_Right), [this] { stepBy(kStepUs); });
    bind(QKeySequence(Qt::Key_I), [this] { setStartAtPosition(); });
    bind(QKeySequence(Qt::Key_O), [this] { setStopAtPosition(); });
    retranslate();
}

QWidget* CutRangePanel::addExtraRow() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The cast holds because build() gives the panel a QVBoxLayout. New rows go below extraRow_,
    // in the order they are asked for.
    static_cast<QBoxLayout*>(this->layout())->addWidget(row);
    return row;
}

// The caption and its value move as one widget. removeWidget() only takes it out of the layout, so
// it lives on and can go into another row; a negative index puts it at the end.
void CutRangePanel::moveDurationTo(QBoxLayout* row, int index) {
    timesRow_->removeWidget(durationPart_);
    row->insertWidget(index, durationPart_);
}

void CutRangePanel::retranslate() {
    startCaption_->setText(localized(QStringLiteral("StartFieldLabelstringValue")));
    stopCaption_->setText(localized(QStringLiteral("StopFieldLabelstringValue")));
    durationCaption_->setText(localized(QStringLiteral("cutDurationLabelstringValue")));
    setStartBtn_->setToolTip(localized(QStringLiteral("SetStartTip")));
    setStopBtn_->setToolTip(localized(QStringLiteral("SetEndTip")));
    snapshotBtn_->setToolTip(localized(QStringLiteral("SnapshotTip")));
}

// A direction set on a widget itself is not replaced by the one its parent passes down, so the
// time fields and labels stay left to right after the window is turned round.
void CutRangePanel::keepTimesLeftToRight() {
    for (TimeBox* box : {startBox_, stopBox_})
        for (int i = 0; i < 4; ++i) box->field(i)->setLayoutDirection(Qt::LeftToRight);
    for (QLabel* label : {elapsedLabel_, totalLabel_, durationValue_}) label->setLayoutDirection(Qt::LeftToRight);
}

void CutRangePanel::loadFile(const QString& path, double duration_s, bool hasPicture, double volume, int64_t start_us,
                             int64_t stop_us) {
    // Clears the path, the range and the old player, so it must run before the new values are
    // stored.
    unload();
    path_ = path;
    // The probed length stands in until the player reports one, and stays in use if no player
    // could be made.
    duration_us_ = secondsToUs(duration_s);
    volume_ = volume;
    player_ = kestrel::player::DIVuverIzizud::initWithString(path.toStdString(), QRectF(QPointF(0, 0), QSizeF(playerArea_->size())));
    if (player_) {
        // The preview's own length is the more exact one where the probe rounded.
        const double previewDuration = player_->duration().seconds();
        if (previewDuration > 0) duration_us_ = secondsToUs(previewDuration);
        // unload() leaves muted_ alone, so a muted preview stays muted from one file to the next.
        player_->SetVolume(muted_ ? 0.0 : volume_);
        // The player's callback may come after the panel is destroyed; the QPointer is null by
        // then and the news is dropped.
        QPointer<CutRangePanel> guard(this);
        player_->setPlayerDidEndBlock([guard] {
            if (guard) guard->playerEnded();
        });
        if (QWidget* view = player_->view()) {
            view->setParent(playerArea_);
            view->show();
        }
        placePlayerView();
    }
    audioPicture_->setVisible(!hasPicture);
    // Raised above the player's view, which was added to the same area later and would otherwise
    // cover it.
    audioPicture_->raise();
    if (idleView_) idleView_->hide();
    // A stop of 0 means the end of the file, so (0, 0) on a 10 s file becomes 0 to 10,000,000. A
    // stop past the end, say 12 s, is also taken to 10 s. The start is clamped after that, because
    // its upper limit is the corrected stop.
    if (stop_us <= 0 || stop_us > duration_us_) stop_us = duration_us_;
    start_us = std::clamp<int64_t>(start_us, 0, stop_us);
    start_us_ = start_us;
    stop_us_ = stop_us;
    volumeSlider_->setProgress(float(volume / 2.0));  // set by the panel: not reported
    // Applies the stored setting again now that a file is in, as the controls are on only when
    // editing is allowed and there is a file.
    setEditingEnabled(editingEnabled_);
    // Must follow setEditingEnabled(), which sets the same two buttons. It goes by whether the
    // audio picture is visible, which in Qt is also false while the window itself is hidden;
    // hasPicture does not depend on that.
    snapshotBtn_->setEnabled(hasPicture && editingEnabled_);
    formatBtn_->setEnabled(hasPicture && editingEnabled_);
    showRange();
    seekUs(start_us_);
    totalLabel_->setText(services::HelpClass::returnTimeToStr(double(duration_us_) / 1e6));
    // A file opens with the focus on its preview, where the keys work.
    playerArea_->setFocus(Qt::OtherFocusReason);
}

void CutRangePanel::unload() {
    // Stopped first, so that no tick reads a player that is being taken down.
    timer_->stop();
    playingRange_ = false;
    if (player_) {
        player_->stop();
        // The view leaves the panel before the player is released, and so does not stay behind as
        // a child of playerArea_.
        if (QWidget* view = player_->view()) view->setParent(nullptr);
        player_.reset();
    }
    path_.clear();
    typing_ = false;
    duration_us_ = start_us_ = stop_us_ = 0;
    audioPicture_->hide();
    // With no length to divide by, the handles are put at the two ends directly instead of through
    // showRange().
    cutBar_->setLowerValue(0.0f, 1.0f);
    cutBar_->setProgress(0);
    startBox_->setTimeUs(0);
    stopBox_->setTimeUs(0);
    durationValue_->setText(services::HelpClass::returnTimeToStr(0));
    elapsedLabel_->setText(services::HelpClass::returnTimeToStr(0));
    totalLabel_->setText(services::HelpClass::returnTimeToStr(0));
    setEditingEnabled(editingEnabled_);
    if (idleView_) idleView_->show();
}

void CutRangePanel::setIdleView(QWidget* view) {
    idleView_ = view;
    // setParent() hides a widget, so visibility is set after it. From here on loadFile() hides the
    // view, unload() shows it and placePlayerView() keeps it at the size of the preview.
    idleView_->setParent(playerArea_);
    idleView_->setGeometry(playerArea_->rect());
    idleView_->setVisible(!hasFile());
    idleView_->raise();
}

void CutRangePanel::setEditingEnabled(bool enabled) {
    // The request is remembered even without a file; loadFile() and unload() pass it in again to
    // bring the controls up to date.
    editingEnabled_ = enabled;
    const bool on = enabled && hasFile();
    for (QWidget* w : std::initializer_list<QWidget*>{playBtn_, playRangeBtn_, setStartBtn_, setStopBtn_, startBox_, stopBox_,
                                                       snapshotBtn_, formatBtn_, cutBar_})
        w->setEnabled(on);
    cutBar_->setDisable(!on);
    stopBtn_->setEnabled(on && isPlaying());
    if (on && audioPicture_->isVisible()) {
        snapshotBtn_->setEnabled(false);
        formatBtn_->setEnabled(false);
    }
}

// For a range that comes from outside: no rangeEdited is sent, so followRange() is called here
// directly. The values are not checked; the caller must pass a valid range.
void CutRangePanel::setRange(int64_t start_us, int64_t stop_us) {
    typing_ = false;
    start_us_ = start_us;
    stop_us_ = stop_us;
    showRange();
    followRange();
}

void CutRangePanel::setRemoveLook(bool removeRange) { cutBar_->setIsFanxuan(removeRange); }

void CutRangePanel::showRange() {
    // The bar takes shares of the length: 2.5 s to 5 s of a 10 s file gives 0.25 and 0.5. The
    // minimum of 1 avoids a division by zero when no file is loaded.
    const double d = double(std::max<int64_t>(duration_us_, 1));
    cutBar_->setLowerValue(float(start_us_ / d), float(stop_us_ / d));
    startBox_->setTimeUs(start_us_);
    stopBox_->setTimeUs(stop_us_);
    durationValue_->setText(services::HelpClass::returnTimeToStr(double(stop_us_ - start_us_) / 1e6));
}

// Takes the values as they are, so callers make them valid first. They are stored before the
// signal goes out, so listeners that ask the panel see the new range, and range play follows
// through the same signal.
void CutRangePanel::commitRange(int64_t start_us, int64_t stop_us) {
    typing_ = false;
    start_us_ = start_us;
    stop_us_ = stop_us;
    showRange();
    Q_EMIT rangeEdited(start_us_, stop_us_);
}

// The smallest time the last field can show, 1 ms with three digits and 10 ms with two. It is also
// the least distance kept between the two ends.
int64_t CutRangePanel::unitUs() const { return fractionDigits_ == 3 ? 1000 : 10000; }

// Easy cutter: a typed time applies at once whenever the range stays valid; the others wait
// for the commit, which says what is wrong.
void CutRangePanel::boxTyped(bool startBox) {
    if (rules_ != CutRules::Easy || !hasFile()) return;
    // The first change of a typing session saves the range and the preview position.
    // boxCommitted() returns to them if the final time is refused.
    if (!typing_) {
        typing_ = true;
        typedFromStart_us_ = start_us_;
        typedFromStop_us_ = stop_us_;
        typedFromPosition_us_ = positionUs();
    }
    const int64_t start = startBox_->timeUs(), stop = stopBox_->timeUs();
    const bool valid = startBox ? start >= 0 && start < stop : start < stop && stop <= duration_us_;
    if (!valid) return;
    // The boxes are not written back here, as showRange() would do, because that would replace the
    // text while the user is still typing.
    start_us_ = start;
    stop_us_ = stop;
    const double d = double(std::max<int64_t>(duration_us_, 1));
    cutBar_->setLowerValue(float(start_us_ / d), float(stop_us_ / d));
    durationValue_->setText(services::HelpClass::returnTimeToStr(double(stop_us_ - start_us_) / 1e6));
    seekUs(startBox ? start_us_ : stop_us_);
    Q_EMIT rangeEdited(start_us_, stop_us_);
}

// Returns false only when the time was refused and the user has to correct it.
bool CutRangePanel::boxCommitted(bool startBox) {
    // The alert and the focus change below can make a field commit again; committing_ stops that
    // from raising a second alert.
    if (!hasFile() || committing_) return true;
    int64_t start = startBox_->timeUs();
    int64_t stop = stopBox_->timeUs();
    if (rules_ == CutRules::Batch) {
        // A value outside the file or past the other end is taken to the nearest valid one.
        const int64_t unit = unitUs();
        // On a 10 s file with 10 ms units, a start of 11 s with the stop at 10 s becomes 9.99 s,
        // and a stop of 1 s with the start at 3 s becomes 3.01 s. Only the edited end gives way to
        // the other one.
        stop = std::min(stop, duration_us_);
        if (startBox) start = std::clamp<int64_t>(start, 0, std::max<int64_t>(stop - unit, 0));
        else stop = std::max(stop, std::min(start + unit, duration_us_));
        commitRange(start, stop);
        seekUs(start_us_);
        return true;
    }
    // The limit of the file is tested before the order of the two ends, so a time that breaks both
    // rules gets the message about the file.
    QString key;
    if (startBox) key = start < 0 ? QStringLiteral("showmessageTime4") : start >= stop ? QStringLiteral("showmessageTime1") : QString();
    else key = stop > duration_us_ ? QStringLiteral("showmessageTime2") : start >= stop ? QStringLiteral("showmessageTime3") : QString();
    if (!key.isEmpty()) {
        TimeBox* box = startBox ? startBox_ : stopBox_;
        // If no field is in edit, the box's third field is the one to receive the focus.
        kestrel::widgets::RDTextField* field = box->editingField() ? box->editingField() : box->field(2);
        // What was applied on the way (a valid time half typed) goes back: a refused time
        // changes nothing.
        if (typing_ && (start_us_ != typedFromStart_us_ || stop_us_ != typedFromStop_us_)) {
            start_us_ = typedFromStart_us_;
            stop_us_ = typedFromStop_us_;
            const double d = double(std::max<int64_t>(duration_us_, 1));
            cutBar_->setLowerValue(float(start_us_ / d), float(stop_us_ / d));
            durationValue_->setText(services::HelpClass::returnTimeToStr(double(stop_us_ - start_us_) / 1e6));
            // The preview goes back with it, to where it was before the typing.
            seekUs(typedFromPosition_us_);
            // Listeners already received the half-typed range from boxTyped(), so they need this
            // report to return to the old one as well.
            Q_EMIT rangeEdited(start_us_, stop_us_);
        }
        committing_ = true;
        Q_EMIT alertRequested(services::localized(key));
        // The field stays in edit, to be corrected; its value is checked again when it is left.
        field->setFocus();
        field->selectAll();
        // commitEditingField() skips fields that are not modified, so without this mark the
        // refused value would pass unchecked next time. typing_ is left as it is too, which keeps
        // the saved range for a further refusal.
        field->setModified(true);
        committing_ = false;
        return false;
    }
    typing_ = false;
    commitRange(start, stop);
    seekUs(startBox ? start_us_ : stop_us_);
    return true;
}

// Takes over a time that is typed but not yet committed. False means it was refused, so a caller
// can hold back what it was about to do.
bool CutRangePanel::commitEditingField() {
    for (TimeBox* box : {startBox_, stopBox_}) {
        kestrel::widgets::RDTextField* field = box->editingField();
        if (!field || !field->hasFocus() || !field->isModified()) continue;
        // Cleared before the commit, not after: a refusal sets the mark again, and clearing it
        // later would lose that.
        field->setModified(false);
        return boxCommitted(box == startBox_);
    }
    return true;
}

// A step that leaves no valid range is taken back.
void CutRangePanel::boxStepped(bool startBox, int field, int delta) {
    if (!hasFile()) return;
    TimeBox* box = startBox ? startBox_ : stopBox_;
    // The box already holds the stepped time when this is called, so the check reads it from there
    // and a bad step has to be undone in the box.
    const int64_t start = startBox_->timeUs(), stop = stopBox_->timeUs();
    const bool valid = startBox ? start >= 0 && start < stop : stop <= duration_us_ && start < stop;
    if (!valid) {
        box->takeBackStep(field, delta);
        return;
    }
    commitRange(start, stop);
    seekUs(start_us_);
}

int64_t CutRangePanel::positionUs() const { return player_ ? player_->currentTime().microseconds() : 0; }

bool CutRangePanel::isPlaying() const { return player_ && player_->playerStatus() == 1; }

void CutRangePanel::seekUs(int64_t us) {
    // Callers may pass a time outside the file. A step left from 0.05 s asks for -0.05 s and lands
    // on 0.
    us = std::clamp<int64_t>(us, 0, duration_us_);
    if (player_) player_->seekTime(platform::MediaTime::fromMicroseconds(us));
    if (duration_us_ > 0) cutBar_->setProgress(float(double(us) / double(duration_us_)));
    elapsedLabel_->setText(services::HelpClass::returnTimeToStr(double(us) / 1e6));
}

void CutRangePanel::play() {
    if (!player_) return;
    playingRange_ = false;
    // A range left set in the player would end normal play at the range's stop.
    player_->clearPlayRange();
    player_->play();
    timer_->start();
    updateTransport();
}

void CutRangePanel::playRange() {
    if (!player_) return;
    const int64_t at = positionUs();
    // Play goes on from a position inside the range and otherwise begins at its start. With a
    // range of 2 s to 5 s, it continues from 3 s but starts over from 5 s, as the stop itself is
    // outside.
    if (at < start_us_ || at >= stop_us_) seekUs(start_us_);
    // Set before followRange(), which does nothing unless range play is on.
    playingRange_ = true;
    followRange();
    player_->play();
    timer_->start();
    updateTransport();
}

void CutRangePanel::pause() {
    timer_->stop();
    playingRange_ = false;
    if (player_) {
        player_->pause();
        // The range is dropped on pause as well; playRange() hands it over again when range play
        // resumes.
        player_->clearPlayRange();
    }
    updateTransport();
}

void CutRangePanel::stop() {
    timer_->stop();
    playingRange_ = false;
    if (player_) {
        player_->stop();
        player_->clearPlayRange();
    }
    // Goes to the beginning of the file, not of the range, and brings the bar and the elapsed time
    // along.
    seekUs(0);
    updateTransport();
}

// The easy cutter's range repeats inside the player; the batch cutter's stops at its end and
// stays there; the end of the file goes back to its start.
void CutRangePanel::playerEnded() {
    if (!player_ || isPlaying()) return;  // played again before the news came
    if (playingRange_ && rules_ == CutRules::Batch) {
        // Draws the final position once more, since pause() stops the timer and the last regular
        // tick may lie up to 100 ms back.
        tick();
        pause();
    } else {
        stop();
    }
}

void CutRangePanel::followRange() {
    // Called on each range edit, but it matters only during range play; at other times the player
    // has no range to follow.
    if (player_ && playingRange_)
        player_->setPlayRange(platform::MediaTime::fromMicroseconds(start_us_), platform::MediaTime::fromMicroseconds(stop_us_),
                              rules_ == CutRules::Easy);
}

void CutRangePanel::stepBy(int64_t delta_us) {
    // Playback holds while the preview moves, then goes on from there.
    const bool wasPlaying = isPlaying();
    if (wasPlaying) {
        timer_->stop();
        // The player is paused directly, because the panel's own pause() would clear playingRange_
        // and the play range, and stepping would then end range play.
        player_->pause();
    }
    seekUs(positionUs() + delta_us);
    if (wasPlaying) {
        player_->play();
        timer_->start();
    }
}

void CutRangePanel::updateTransport() {
    // At most one of the two play buttons shows the pause picture, chosen by playingRange_.
    // Whatever changes the playing state has to call this afterwards.
    const bool playing = isPlaying();
    setButtonPictures(playBtn_, playing && !playingRange_ ? QStringLiteral("ZantImage/GifMaker/btnPause") : QStringLiteral("ZantImage/GifMaker/btnPlay"),
                      QStringLiteral("@2x.png"));
    setButtonPictures(playRangeBtn_, playing && playingRange_ ? QStringLiteral("ZantImage/GifMaker/btnPause")
                                                               : QStringLiteral("ZantImage/GifMaker/btnPreview"),
                      QStringLiteral("@2x.png"));
    stopBtn_->setEnabled(playing && editingEnabled_);
}

// Only reads the player's position and shows it. Going through seekUs() instead would make the
// player seek on each tick.
void CutRangePanel::tick() {
    if (!player_) return;
    const int64_t at = positionUs();
    if (duration_us_ > 0) cutBar_->setProgress(float(double(at) / double(duration_us_)));
    elapsedLabel_->setText(services::HelpClass::returnTimeToStr(double(at) / 1e6));
}

void CutRangePanel::setStartAtPosition() {
    if (!hasFile()) return;
    const int64_t at = std::clamp<int64_t>(positionUs(), 0, duration_us_);
    // On a 100 s file the margin is 2 s. With the end at 50 s, a start at 47 s keeps that end,
    // while one at 49 s gives 49 s to 100 s.
    if (rules_ == CutRules::Easy) {
        // A start within 2 % of the file before the end, or past it, takes the end to the end
        // of the file.
        const auto margin = int64_t(kSetMargin * double(duration_us_));
        if (at < stop_us_ - margin) commitRange(at, stop_us_);
        else commitRange(std::min(at, duration_us_ - unitUs()), duration_us_);
        return;
    }
    // A start after the end moves the end to the end of the file; a start at the very end stays
    // one unit before it, so the range never holds nothing ((0, 0) would mean the whole file).
    if (at < stop_us_) commitRange(at, stop_us_);
    else commitRange(std::max<int64_t>(std::min(at, duration_us_ - unitUs()), 0), duration_us_);
}

void CutRangePanel::setStopAtPosition() {
    if (!hasFile()) return;
    // Held within the file, so a position the player reports past the length cannot become an end
    // of the range.
    const int64_t at = std::clamp<int64_t>(positionUs(), 0, duration_us_);
    // On a 100 s file with the start at 50 s, an end at 53 s keeps that start, while one at 51 s
    // is inside the 2 s margin and gives 0 to 51 s.
    if (rules_ == CutRules::Easy) {
        // An end within 2 % of the file after the start, or before it, takes the start back
        // to the beginning.
        const auto margin = int64_t(kSetMargin * double(duration_us_));
        if (at > start_us_ + margin) commitRange(start_us_, at);
        else commitRange(0, std::max(at, unitUs()));
        return;
    }
    // An end before the start moves the start to the beginning; an end at the very beginning
    // stays one unit after it.
    if (at > start_us_) commitRange(start_us_, at);
    else commitRange(0, std::min(std::max(at, unitUs()), duration_us_));
}

// Counts as an edit: it reports through rangeEdited, which setRange() does not.
void CutRangePanel::resetRange() {
    if (!hasFile()) return;
    commitRange(0, duration_us_);
    seekUs(0);
}

void CutRangePanel::setVolume(double volume) {
    // Stored even while muted, so a level chosen then is the one heard after the sound is turned
    // back on.
    volume_ = volume;
    if (player_ && !muted_) player_->SetVolume(volume_);
}

// Mute silences the preview (and what the sound of a merged export takes); the slider keeps the
// level to come back to.
void CutRangePanel::toggleMute() {
    muted_ = !muted_;
    setButtonPictures(muteBtn_, muted_ ? QStringLiteral("ZantImage/Reverse/btnCloseVolume") : QStringLiteral("ZantImage/Reverse/btnOpenVolume"),
                      QStringLiteral("@2x.png"));
    if (player_) player_->SetVolume(effectiveVolume());
}

void CutRangePanel::actionProgressForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider*, float progress) {
    // Reverses the halving in loadFile(): a slider at 0.75 gives a volume of 1.5.
    setVolume(2.0 * double(std::clamp(progress, 0.0f, 1.0f)));
    Q_EMIT volumeEdited(volume_);
}

void CutRangePanel::actionMouseUpForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider, float progress) {
    actionProgressForProgressSliderBlock(slider, progress);
}

// Saves the frame on show in the chosen format and returns the path of the new image, or an empty
// string if any step fails.
QString CutRangePanel::snapshot(const QString& folder) {
    if (!player_) return {};
    int32_t w = player_->frameWidth();
    int32_t h = player_->frameHeight();
    if (w <= 0 || h <= 0) return {};
    // Sized from the frame the player will hand over, and checked against what it says it wrote.
    std::vector<uint8_t> buffer(size_t(w) * size_t(h) * 4, 0);
    // Snapshot() changes w and h, so the size the buffer was made for is kept to compare with. A
    // 1920 x 1080 frame takes 8,294,400 bytes, and a result wider or taller than that is refused.
    const int32_t askedW = w, askedH = h;
    if (player_->Snapshot(&w, &h, buffer.data()) < 1 || w <= 0 || h <= 0 || w > askedW || h > askedH) return {};
    // A QImage built on outside memory does not own it; copy() gives it pixels of its own, which
    // no longer depend on the local buffer.
    const QImage image = QImage(buffer.data(), w, h, w * 4, QImage::Format_ARGB32_Premultiplied).copy();
    if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
    // PNG is the fallback for any format setting other than bmp or jpg.
    QString ext = QStringLiteral("png");
    const char* format = "PNG";
    if (snapshotFormat_ == QLatin1String("bmp")) ext = QStringLiteral("bmp"), format = "BMP";
    else if (snapshotFormat_ == QLatin1String("jpg")) ext = QStringLiteral("jpg"), format = "JPEG";
    const QString path = services::uniqueOutputPath(folder, services::HelpClass::createFilename(), ext);
    // Only the PNG keeps its transparency; for the other two the alpha channel is dropped before
    // saving.
    const QImage opaque = ext == QLatin1String("png") ? image : image.convertToFormat(QImage::Format_RGB32);
    return platform::saveImageAtomically(opaque, path, format) ? path : QString();
}

void CutRangePanel::placePlayerView() {
    // The audio picture and the idle view are sized before the player is checked, since both can
    // be on show without one.
    audioPicture_->setGeometry(playerArea_->rect());
    if (idleView_) idleView_->setGeometry(playerArea_->rect());
    if (!player_) return;
    player_->setFrame(QRectF(QPointF(0, 0), QSizeF(playerArea_->size())));
    if (QWidget* view = player_->view()) view->setGeometry(playerArea_->rect());
}

void CutRangePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePlayerView();
    // Waits until control is back in the event loop, when the layout has given the bar its new
    // place. With the panel as context, the call is dropped if the panel is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Where the layout put it, as a bottom-left frame: the Qt geometry taken as a frame
        // would flip the bar to the other end of the panel, over the preview.
        cutBar_->setFrame(kestrel::widgets::viewFrame(cutBar_));
        // Sets the handles again from the stored range for the bar's new width.
        showRange();
    });
}

// Bar reports.
void CutRangePanel::actionMouseDownForCutProgressViewBlock(kestrel::widgets::RDCutProgressView*, float) {
    // Playback would otherwise keep moving the marker and the preview while the user drags.
    if (isPlaying()) pause();
}

void CutRangePanel::actionSeekToTimeForCutProgressViewBlock(kestrel::widgets::RDCutProgressView*, float progress) {
    seekUs(int64_t(double(progress) * double(duration_us_)));
}

void CutRangePanel::actionMouseMovedForCutProgressViewBlock(kestrel::widgets::RDCutProgressView*, float startvalue,
                                                            float stopvalue, int64_t handleType) {
    // Anything but the right handle counts as a drag of the start, which decides the end that
    // gives way and the end the preview shows.
    const bool startDragged = handleType != kestrel::widgets::RDCutProgressView::kRightHandle;
    // The handles stop one field unit apart: the bar never makes a range typing would refuse.
    const kestrel::tools::shared::DraggedRange range = kestrel::tools::shared::keepHandlesApart(
        int64_t(double(startvalue) * double(duration_us_)), int64_t(double(stopvalue) * double(duration_us_)), duration_us_,
        unitUs(), startDragged);
    start_us_ = range.start_us;
    stop_us_ = range.stop_us;
    // The bar is moved only if the range had to be corrected; otherwise it already stands where
    // the mouse put it.
    if (range.corrected && duration_us_ > 0)
        cutBar_->setLowerValue(float(double(start_us_) / double(duration_us_)), float(double(stop_us_) / double(duration_us_)));
    startBox_->setTimeUs(start_us_);
    stopBox_->setTimeUs(stop_us_);
    durationValue_->setText(services::HelpClass::returnTimeToStr(double(stop_us_ - start_us_) / 1e6));
    seekUs(startDragged ? start_us_ : stop_us_);
}

void CutRangePanel::actionMouseUpForCutProgressViewBlock(kestrel::widgets::RDCutProgressView*, float) {
    // One report for the whole drag: the moves before it changed only the panel's own range and
    // display.
    Q_EMIT rangeEdited(start_us_, stop_us_);
}

}  // namespace kestrel::tools::cutter
