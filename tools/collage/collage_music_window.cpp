/*
 * Lets the user pick a stretch of a music file by ear and hands it back as a start and a length in
 * microseconds. The constructor opens the player and settles the file's length first, because
 * build() and the range code both rest on it, and only then fills in range, texts and button
 * states. Buttons and typed times change the range through setRange(), which clamps and shows it;
 * a drag on the bar writes the range itself and redraws the bar only if the handles had to be
 * corrected. The player's ticks move the play head and, while the selection is repeated, send it
 * back to the start.
 */
#include "tools/collage/collage_music_window.h"

#include "platform/notification_center.h"
#include "services/help_class.h"
#include "services/language.h"
#include "tools/collage/trim_player.h"
#include "tools/shared/handle_gap.h"
#include "tools/shared/kit_controls.h"
#include "tools/shared/time_field_group.h"
#include "widgets/tool_window.h"
#include "widgets/zor_button.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace kestrel::tools::collage {

namespace {

using services::localized;
using widgets::ZorButton;

// Used both for the bar's initial rectangle and its fixed size, so the two agree.
constexpr int kBarWidth = 640;
// The used part is never shorter than a tenth of a second.
constexpr int64_t kShortestUs = 100'000;
// Set start and set end keep the ends this share of the file apart.
constexpr double kSetMargin = 0.02;

// Microseconds become the seconds the formatter takes: 1,500,000 goes in as 1.5.
QString timeText(int64_t time_us) { return services::HelpClass::returnTimeToStr(double(time_us) / 1e6); }

ZorButton* transportButton(QWidget* parent, const char* stem, const char* suffix, const char* name) {
    return shared::pictureButton(parent, QString::fromLatin1(stem), QString::fromLatin1(suffix), QString::fromLatin1(name));
}

}  // namespace

// Length, widgets, range, texts and transport state are set up in that order; each step reads what
// the ones before it made.
CollageMusicWindow::CollageMusicWindow(const QString& path, int64_t duration_us, int64_t used_start_us,
                                       int64_t used_duration_us, Result result, QWidget* parent)
    : QWidget(parent, Qt::Dialog), result_(std::move(result)) {
    setObjectName(QStringLiteral("collageMusicWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal to its collage, and a dialog to the window manager: the collage is named its transient
    // parent, so a click on the collage never buries this window behind it.
    setWindowModality(Qt::WindowModal);
    widgets::applyToolWindowLook(this);
    player_ = new TrimPlayer(path, nullptr, this);
    // The length the opened player reports wins over the probed one, which serves only when the
    // player has none. A negative probe becomes 0, and a length of 0 disables the playing controls
    // in build().
    length_us_ = player_->lengthUs() > 0 ? player_->lengthUs() : std::max<int64_t>(0, duration_us);
    player_->setVolume(1.0);
    // Both handlers use widgets that build() makes further down, so nothing before that call may
    // cause the player to tick or end.
    connect(player_, &TrimPlayer::ticked, this, &CollageMusicWindow::tick);
    connect(player_, &TrimPlayer::ended, this, [this] {
        // Cleared before showTransport(), which reads it to decide which of the two play buttons
        // shows the pause picture.
        loopSelection_ = false;
        rangeBar->setProgress(0);
        startTimeLabel->setText(timeText(0));
        showTransport();
    });
    build(path);
    // A start of 5 s with a duration of 10 s gives an end at 15 s. An end past the file is left to
    // setRange() to cut.
    const int64_t used_end_us = used_duration_us > 0 ? used_start_us + used_duration_us : length_us_;
    setRange(used_start_us, used_end_us);
    changeLanguage();
    showTransport();
    // The callback holds this window's pointer, so the registration is made under the same pointer
    // for the destructor to withdraw.
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    shared::applyToolTextDirection(this);
}

// The child widgets are deleted by the QWidget base destructor, after this class's own part is
// gone. Observers, connections and delegates are therefore cut here, so that no late call reaches
// a half-destroyed window.
CollageMusicWindow::~CollageMusicWindow() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    shared::disconnectChildren(this);
    rangeBar->setDelegate(nullptr);
    volumeSlider->setDelegate(nullptr);
}

// Makes the widgets from top to bottom, then attaches the actions. The actions come last because
// the set and reset buttons and the time fields exist only after both buildTimeRow() calls. Texts
// that depend on the language are left to changeLanguage().
void CollageMusicWindow::build(const QString& path) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(10);
    heading_ = shared::toolLabel(this, 16, shared::kToolText, QStringLiteral("collageMusicHeading"));
    v->addWidget(heading_);

    auto* pathRow = new QHBoxLayout();
    pathCaption_ = shared::toolLabel(this, 13, shared::kToolText);
    pathTextField = shared::toolLabel(this, 13, shared::kToolText, QStringLiteral("collageMusicPath"));
    pathTextField->setText(QFileInfo(path).fileName());
    pathTextField->setToolTip(path);
    pathRow->addWidget(pathCaption_);
    pathRow->addWidget(pathTextField, 1);
    v->addLayout(pathRow);

    rangeBar = new widgets::RDCutProgressView(QRectF(0, 0, kBarWidth, 40), this);
    rangeBar->setObjectName(QStringLiteral("collageMusicRange"));
    rangeBar->setIsNew(true);
    rangeBar->setFixedSize(kBarWidth, 40);
    rangeBar->setTickMark(true);
    rangeBar->setDelegate(this);
    v->addWidget(rangeBar);

    auto* transport = new QHBoxLayout();
    transport->setSpacing(8);
    playBtn = transportButton(this, "ZantImage/GifMaker/btnPlay", "@2x.png", "collageMusicPlay");
    playSelectedBtn = transportButton(this, "ZantImage/GifMaker/btnPreview", "@2x.png", "collageMusicPlaySelection");
    stopBtn = transportButton(this, "ZantImage/GifMaker/btnStop", "@2x.png", "collageMusicStop");
    volumeBtn = transportButton(this, "ZantImage/Reverse/btnOpenVolume", "@2x.png", "collageMusicMute");
    volumeSlider = new widgets::VolumeProgressSlider(QRectF(0, 0, 90, 20), this);
    volumeSlider->setObjectName(QStringLiteral("collageMusicVolume"));
    volumeSlider->setFixedSize(90, 20);
    // The middle stands for a volume of 1.0, the value the constructor gave the player, so slider
    // and sound agree from the start.
    volumeSlider->setProgress(0.5f);
    volumeSlider->setTickrefresh(true);
    volumeSlider->setDelegate(this);
    startTimeLabel = shared::toolLabel(this, 13, shared::kToolText, QStringLiteral("collageMusicPosition"));
    endTimeLabel = shared::toolLabel(this, 13, shared::kToolText, QStringLiteral("collageMusicLength"));
    durationLabel = shared::toolLabel(this, 13, shared::kToolText, QStringLiteral("collageMusicDuration"));
    lengthCaption_ = shared::toolLabel(this, 13, shared::kToolText);
    auto* slash = shared::toolLabel(this, 13, shared::kToolText);
    slash->setText(QStringLiteral("/"));
    for (QLabel* label : {startTimeLabel, endTimeLabel, durationLabel, slash}) shared::keepLeftToRight(label);
    startTimeLabel->setText(timeText(0));
    endTimeLabel->setText(timeText(length_us_));
    transport->addWidget(playBtn);
    transport->addWidget(playSelectedBtn);
    transport->addWidget(stopBtn);
    transport->addSpacing(6);
    transport->addWidget(startTimeLabel);
    transport->addWidget(slash);
    transport->addWidget(endTimeLabel);
    transport->addStretch(1);
    transport->addWidget(lengthCaption_);
    transport->addWidget(durationLabel);
    transport->addSpacing(12);
    transport->addWidget(volumeBtn);
    transport->addWidget(volumeSlider);
    v->addLayout(transport);

    v->addWidget(buildTimeRow(true));
    v->addWidget(buildTimeRow(false));

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelBtn = new QPushButton(this);
    okBtn = new QPushButton(this);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(okBtn);
    v->addLayout(buttons);

    playBtn->setMouseDownAction([this](ZorButton*) { togglePlay(false); });
    playSelectedBtn->setMouseDownAction([this](ZorButton*) { togglePlay(true); });
    stopBtn->setMouseDownAction([this](ZorButton*) { stopPlay(); });
    volumeBtn->setMouseDownAction([this](ZorButton*) { toggleMute(); });
    startDoneBtn->setMouseDownAction([this](ZorButton*) { setStartAtPlayHead(); });
    endDoneBtn->setMouseDownAction([this](ZorButton*) { setEndAtPlayHead(); });
    // Each reset moves one end and passes the other unchanged: with 20 s to 40 s of a 60 s file,
    // resetting the start gives 0 to 40 s, resetting the end 20 s to 60 s.
    resetStartBtn->setMouseDownAction([this](ZorButton*) { setRange(0, end_us_); });
    resetEndBtn->setMouseDownAction([this](ZorButton*) { setRange(start_us_, length_us_); });
    connect(startFields, &shared::TimeFieldGroup::edited, this, [this] { typedTime(true); });
    connect(endFields, &shared::TimeFieldGroup::edited, this, [this] { typedTime(false); });
    connect(cancelBtn, &QPushButton::clicked, this, &QWidget::close);
    // The result is delivered before close(), which on this delete-on-close window leads to its
    // deletion. Cancel runs the same close() without the call, which is all that sets the two
    // apart here.
    connect(okBtn, &QPushButton::clicked, this, [this] {
        if (result_) result_(start_us_, end_us_ - start_us_);
        close();
    });
    // Without an open player or a length there is nothing to play or to measure the bar against.
    // The stop button is not in the list because showTransport() enables it by the playing state.
    const bool playable = player_->isOpen() && length_us_ > 0;
    for (QWidget* control : std::initializer_list<QWidget*>{rangeBar, playBtn, playSelectedBtn, volumeBtn, volumeSlider,
                                                            startDoneBtn, endDoneBtn})
        control->setEnabled(playable);
}

// Builds the start row or the end row from the same code and stores its caption, fields and
// buttons in the members of that side. build() has to call it once with each value, since the rest
// of the class uses both sets without checking for null.
QWidget* CollageMusicWindow::buildTimeRow(bool start) {
    auto* row = new QWidget(this);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    QLabel* caption = shared::toolLabel(row, 13, shared::kToolText);
    caption->setMinimumWidth(60);
    auto* fields = new shared::TimeFieldGroup(row);
    fields->setEditable(true);
    fields->setSteppersEnabled(true);
    ZorButton* atPlayHead = start ? transportButton(row, "ZantImage/Join/btnSetStart", "@2x.png", "collageMusicSetStart")
                                  : transportButton(row, "ZantImage/Join/btnSetEnd", "@2x.png", "collageMusicSetEnd");
    ZorButton* reset = transportButton(row, "ZantImage/Cut/btnReset", "@2x.png",
                                       start ? "collageMusicResetStart" : "collageMusicResetEnd");
    h->addWidget(caption);
    h->addWidget(fields);
    h->addWidget(atPlayHead);
    h->addWidget(reset);
    h->addStretch(1);
    (start ? startCaption_ : endCaption_) = caption;
    (start ? startFields : endFields) = fields;
    (start ? startDoneBtn : endDoneBtn) = atPlayHead;
    (start ? resetStartBtn : resetEndBtn) = reset;
    return row;
}

// Runs once from the constructor and again at each language notification, so a new translated
// caption belongs here and not in build(). It writes to the widgets directly and must not run
// before they are made.
void CollageMusicWindow::changeLanguage() {
    setWindowTitle(localized(QStringLiteral("Collage_TrimMusic")));
    heading_->setText(localized(QStringLiteral("Cut Audio")));
    pathCaption_->setText(localized(QStringLiteral("Audio File:")));
    startCaption_->setText(localized(QStringLiteral("Start:")));
    endCaption_->setText(localized(QStringLiteral("End:")));
    lengthCaption_->setText(localized(QStringLiteral("cutDurationLabelstringValue")));
    startDoneBtn->setToolTip(localized(QStringLiteral("SetStartTip")));
    endDoneBtn->setToolTip(localized(QStringLiteral("SetEndTip")));
    volumeBtn->setToolTip(localized(QStringLiteral("Collage_Mute")));
    cancelBtn->setText(localized(QStringLiteral("Cancel")));
    okBtn->setText(localized(QStringLiteral("OK")));
}

// Pausing here silences the music as soon as the window closes, without waiting for the later
// deletion.
void CollageMusicWindow::closeEvent(QCloseEvent* event) {
    player_->pause();
    QWidget::closeEvent(event);
}

bool CollageMusicWindow::isPlaying() const { return player_->playing(); }

// While anything plays, either button pauses it; pressing the selection button during plain
// playing does not switch over. From a pause, the selection starts at the range's start, whereas
// plain playing goes on from where the play head stands.
void CollageMusicWindow::togglePlay(bool selection) {
    if (isPlaying()) {
        player_->pause();
        loopSelection_ = false;
    } else {
        loopSelection_ = selection;
        if (selection) player_->seekUs(start_us_);
        player_->play();
    }
    showTransport();
}

// Puts the bar and the position label back to zero by hand, so they are right without waiting for
// another tick.
void CollageMusicWindow::stopPlay() {
    loopSelection_ = false;
    player_->stop();
    rangeBar->setProgress(0);
    startTimeLabel->setText(timeText(0));
    showTransport();
}

// Unmuting returns to the file's own loudness, slider in the middle, whatever level was set
// before. The volume serves listening only: the result carries no loudness.
void CollageMusicWindow::toggleMute() {
    muted_ = !muted_;
    player_->setVolume(muted_ ? 0.0 : 1.0);
    volumeSlider->setProgress(muted_ ? 0.0f : 0.5f);
    showTransport();
}

void CollageMusicWindow::tick(int64_t position_us) {
    // Playing the selection goes back to its start once the play head reaches its end.
    if (loopSelection_ && position_us >= end_us_) {
        // The local position is replaced along with the seek, so the bar and label below show the
        // start at once and not the end just passed.
        player_->seekUs(start_us_);
        position_us = start_us_;
    }
    if (length_us_ > 0) rangeBar->setProgress(float(double(position_us) / double(length_us_)));
    startTimeLabel->setText(timeText(position_us));
}

// In a 100 s file the margin is 2 s. With the end at 50 s, a play head at 47 s gives 47 to 50 s;
// at 49 s it is not below 48 s, so the range becomes 49 to 100 s. A play head beyond the end takes
// the same second way.
void CollageMusicWindow::setStartAtPlayHead() {
    const int64_t at_us = player_->positionUs();
    const auto margin_us = int64_t(kSetMargin * double(length_us_));
    // Too near the end: the end goes to the file's end.
    setRange(at_us, at_us < end_us_ - margin_us ? end_us_ : length_us_);
}

// Mirrors setStartAtPlayHead(): in a 100 s file with the start at 20 s, a play head at 21 s is not
// above 22 s, so the range becomes 0 to 21 s.
void CollageMusicWindow::setEndAtPlayHead() {
    const int64_t at_us = player_->positionUs();
    const auto margin_us = int64_t(kSetMargin * double(length_us_));
    // Too near the start: the start goes to the file's start.
    setRange(at_us > start_us_ + margin_us ? start_us_ : 0, at_us);
}

// A typed time moves its own end only and stops a tenth of a second short of the other. With the
// start at 5 s, a typed end of 3 s becomes 5.1 s; handed to setRange() as it is, it would stay at
// 3 s and drag the start back to 2.9 s.
void CollageMusicWindow::typedTime(bool start) {
    const int64_t typed_us = (start ? startFields : endFields)->timeUs();
    if (start)
        setRange(std::min(typed_us, end_us_ - kShortestUs), end_us_);
    else
        setRange(start_us_, std::max(typed_us, start_us_ + kShortestUs));
    if (!start) return;
    // The play head goes to the typed start, as after a drag of it, and its label with it.
    const int64_t at_us = start_us_;
    // The seek uses the start as setRange() accepted it, not as typed: 12 s typed against an end
    // of 10 s goes to 9.9 s.
    player_->seekUs(at_us);
    if (length_us_ > 0) rangeBar->setProgress(float(double(at_us) / double(length_us_)));
    startTimeLabel->setText(timeText(at_us));
}

void CollageMusicWindow::setRange(int64_t start_us, int64_t end_us) {
    // A file shorter than a tenth of a second is its own shortest range: 40 ms gives 0 to 40 ms.
    // This also keeps the lower bound of both clamps from exceeding the upper one, which
    // std::clamp requires, even for a length of 0.
    const int64_t shortest = std::min(kShortestUs, length_us_);
    // The end is settled first because the start's upper limit is taken from it. Asking for 70 to
    // 80 s of a 60 s file gives an end of 60 s and then a start of 59.9 s.
    end_us_ = std::clamp<int64_t>(end_us, shortest, length_us_);
    start_us_ = std::clamp<int64_t>(start_us, 0, end_us_ - shortest);
    showRange();
}

// The bar takes shares of the file, so 15 s of 60 s is 0.25, and a length of 0 must skip the
// division. The fields are written back too, which replaces a typed time that was clamped.
void CollageMusicWindow::showRange() {
    if (length_us_ > 0)
        rangeBar->setLowerValue(float(double(start_us_) / double(length_us_)), float(double(end_us_) / double(length_us_)));
    startFields->setTimeUs(start_us_);
    endFields->setTimeUs(end_us_);
    durationLabel->setText(timeText(end_us_ - start_us_));
}

// Derives the button pictures from the playing state, loopSelection_ and muted_, so it has to be
// called after any of them changes. At most one play button shows the pause picture, the one whose
// kind of playing is running.
void CollageMusicWindow::showTransport() {
    const bool playing = isPlaying();
    shared::setStatePictures(playBtn, playing && !loopSelection_ ? QStringLiteral("ZantImage/GifMaker/btnPause")
                                                                 : QStringLiteral("ZantImage/GifMaker/btnPlay"),
                             QStringLiteral("@2x.png"));
    shared::setStatePictures(playSelectedBtn, playing && loopSelection_ ? QStringLiteral("ZantImage/GifMaker/btnPause")
                                                                        : QStringLiteral("ZantImage/GifMaker/btnPreview"),
                             QStringLiteral("@2x.png"));
    stopBtn->setEnabled(playing);
    shared::setStatePictures(volumeBtn, muted_ ? QStringLiteral("ZantImage/Reverse/btnCloseVolume")
                                               : QStringLiteral("ZantImage/Reverse/btnOpenVolume"),
                             QStringLiteral("@2x.png"));
}

// Holds the player for the length of a press on the bar; the mouse-up handler below is the
// counterpart that lets go.
void CollageMusicWindow::actionMouseDownForCutProgressViewBlock(widgets::RDCutProgressView*, float) {
    player_->holdForPress();
}

// The bar reports a share of the file: 0.25 of 60 s is 15 s. loopSelection_ stays as it is, so a
// seek beyond the end while the selection repeats is sent back to the start by the next tick.
void CollageMusicWindow::actionSeekToTimeForCutProgressViewBlock(widgets::RDCutProgressView*, float progress) {
    const int64_t at_us = int64_t(double(progress) * double(length_us_));
    player_->seekUs(at_us);
    startTimeLabel->setText(timeText(at_us));
}

// The bar has already moved its handle, so the range is taken over without setRange(). Only when
// keepHandlesApart() corrected it does the bar need new values from showRange().
void CollageMusicWindow::actionMouseMovedForCutProgressViewBlock(widgets::RDCutProgressView*, float startvalue,
                                                                 float stopvalue, int64_t handleType) {
    const bool startDragged = handleType == widgets::RDCutProgressView::kLeftHandle;
    const shared::DraggedRange range =
        shared::keepHandlesApart(int64_t(double(startvalue) * double(length_us_)), int64_t(double(stopvalue) * double(length_us_)),
                                 length_us_, kShortestUs, startDragged);
    start_us_ = range.start_us;
    end_us_ = range.stop_us;
    if (range.corrected) showRange();
    startFields->setTimeUs(start_us_);
    endFields->setTimeUs(end_us_);
    durationLabel->setText(timeText(end_us_ - start_us_));
    // The play head follows the dragged end, and the label then reads the position back from the
    // player.
    player_->seekUs(startDragged ? start_us_ : end_us_);
    startTimeLabel->setText(timeText(player_->positionUs()));
}

// The playing state is read afresh after the release, so the buttons match what the player does
// from then on.
void CollageMusicWindow::actionMouseUpForCutProgressViewBlock(widgets::RDCutProgressView*, float) {
    player_->releasePress();
    showTransport();
}

// Doubling makes 0.25 half loudness and 1.0 twice the file's own. Dragging to zero counts as muted
// and dragging up again ends it, so the mute picture follows the slider.
void CollageMusicWindow::actionProgressForProgressSliderBlock(widgets::VolumeProgressSlider*, float progress) {
    // The slider's middle is the file's own loudness.
    player_->setVolume(2.0 * progress);
    muted_ = progress <= 0;
    showTransport();
}

}  // namespace kestrel::tools::collage
