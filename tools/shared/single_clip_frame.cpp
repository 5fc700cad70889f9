/*
 * Runs the window of a one-clip tool: it opens a video or picture in a preview, lets the user
 * choose a time range and exports the result. Edits from the time fields, the reset and set
 * buttons and the cut bar are checked by range helpers and end in range_, which showRange writes
 * back to the fields. playing_ and dragging_ decide whether the play head display follows the
 * engine. Playing and exporting need a successful openFile first. An export goes from the dialog
 * through startExport to a job, whose signals are passed on to the session.
 */
#include "tools/shared/single_clip_frame.h"

#include "export/ui/export_session.h"
#include "export/ui/export_window_controller.h"
#include "services/language.h"
#include "platform/notification_center.h"
#include "services/output_name.h"
#include "session/jobs/failure_reasons.h"
#include "tools/shared/clip_time_fields.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/dialogs/file_kinds.h"
#include "widgets/dialogs/open_panel.h"
#include "widgets/zor_button.h"

#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QAbstractSpinBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrel::tools::shared {

using ::services::localized;

// Negative times count as zero and anything below a millisecond is cut off, not rounded:
// 3723045678 becomes 01:02:03.045. Hours are not wrapped at 24.
QString formatTime(int64_t us) {
    us = std::max<int64_t>(0, us);
    int64_t s = us / 1000000;
    return QString::asprintf("%02d:%02d:%02d.%03d", int(s / 3600), int(s / 60 % 60), int(s % 60), int(us / 1000 % 1000));
}

// Reads seconds, minutes:seconds or hours:minutes:seconds, with up to three decimals, into
// microseconds; empty or other text gives -1. "1:02.5" has 1 minute, 2 seconds and the fraction
// "5", padded to 500 ms, which makes 62500000.
int64_t parseTime(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\s*(?:(?:(\\d+):)?(\\d+):)?(\\d+)(?:\\.(\\d{1,3}))?\\s*$"));
    QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return -1;
    int64_t h = m.captured(1).toLongLong(), min = m.captured(2).toLongLong(), sec = m.captured(3).toLongLong();
    QString ms = m.captured(4);
    while (!ms.isEmpty() && ms.size() < 3) ms += QLatin1Char('0');
    // The limit of 60 holds only once minutes are given: "90" is ninety seconds, but "1:90" is
    // refused.
    if (!m.captured(2).isEmpty() && (min >= 60 || sec >= 60)) return -1;
    return ((h * 3600 + min * 60 + sec) * 1000 + ms.toLongLong()) * 1000;
}

namespace {
// Keeps the cut bar (laid out by frames) the size of its host.
class CutBarHost : public QWidget {
public:
    explicit CutBarHost(QWidget* parent) : QWidget(parent) { setMinimumHeight(44); }
    // Null until buildViews has made the bar, which needs this host as its parent; resizeEvent
    // checks for that.
    widgets::RDCutProgressView* bar = nullptr;

protected:
    // The bar sits in no layout, so without this it would keep the 400 by 44 frame it was made
    // with.
    void resizeEvent(QResizeEvent*) override {
        if (bar) bar->setFrame(QRectF(0, 0, width(), height()));
    }
};

QLabel* caption(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("color: rgb(170,177,185); font-weight: bold;"));
    label->setWordWrap(true);
    return label;
}
QPushButton* button(QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setMinimumHeight(26);
    return b;
}
// A picture button of the kit: the four state pictures of stem ("<stem>_Normal@2x.png" …).
widgets::ZorButton* pictureButton(QWidget* parent, const QString& stem, QSize size) {
    auto* b = new widgets::ZorButton(parent);
    b->setFixedSize(size);
    b->setImagePosition(widgets::ImagePosition::ImageOnly);
    b->setBordered(false);
    // Without a focus policy, a press on reset or mute does not take the keyboard focus out of a
    // time field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setNormalImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_Normal@2x.png")));
    b->setOnImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_On@2x.png")));
    b->setDownImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_Down@2x.png")));
    b->setDisAbleImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_Disable@2x.png")));
    return b;
}
}  // namespace

SingleClipFrame::SingleClipFrame(QString titleKey, QString panelKey, QWidget* parent)
    : widgets::ToolWindow(parent), titleKey_(std::move(titleKey)), panelKey_(std::move(panelKey)),
      preview_(std::make_unique<session::SingleClipPreview>()) {
    // Needs preview_ to exist already: buildViews ends in changeLanguage, whose tick reads the
    // position and duration from it.
    buildViews();
    platform::NotificationCenter::defaultCenter().addObserver(
        platform::kChangeLanguageNotification, [this](const platform::Notification&) { changeLanguage(); }, this);
    // Playing to the end puts the play head back at the start of the range. playing_ is cleared
    // before changeLanguage because the play button's text depends on it, and the tick inside
    // changeLanguage moves the bar, the timer being stopped by then.
    connect(preview_.get(), &session::SingleClipPreview::playFinished, this, [this] {
        playing_ = false;
        timer_->stop();
        preview_->pause();
        preview_->seek(range_.start_us);
        changeLanguage();
    });
}

SingleClipFrame::~SingleClipFrame() {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    // The fields report a last edit when focus leaves them while the widgets go.
    startTime->disconnect(this);
    endTime->disconnect(this);
    // The bar is a child widget, deleted by the base class after this object's own members are
    // gone; without a delegate it cannot call back into them.
    cutBar->setDelegate(nullptr);
    if (job_ && job_->running()) job_->stop();
    // The engine's drawing thread presents into the view: end it before the view goes.
    preview_.reset();
    // Looks the view up by the name openFile gave it. If no file was opened nothing is found, and
    // deleting null does nothing.
    delete playerArea_->findChild<QWidget*>(QStringLiteral("enginePreview"));
}

// Creates the widgets, connects them and fills in the texts last. The order matters:
// changeLanguage at the end touches nearly all of the widgets, and the timer too must be made
// before anything can start playback.
void SingleClipFrame::buildViews() {
    resize(1100, 680);
    // Set on the window, so it reaches the child widgets as well; the export button's own colours
    // depend on the object name it is given further down.
    setStyleSheet(QStringLiteral(
        "QPushButton { background: rgb(32,35,43); color: rgb(170,177,185); border: 1px solid rgb(49,60,72);"
        " border-radius: 4px; padding: 3px 8px; }"
        "QPushButton:hover { border-color: rgb(96,222,208); }"
        "QPushButton:checked { color: rgb(96,222,208); border-color: rgb(96,222,208); }"
        "QPushButton:disabled { color: rgb(90,95,105); }"
        "QPushButton#exportBtn { background: rgb(40,150,140); color: white; }"
        "QLabel { color: rgb(170,177,185); }"
        "QSpinBox { background: rgb(23,26,32); color: rgb(170,177,185); border: 1px solid rgb(49,60,72); padding: 2px; }"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->setSpacing(12);

    auto* left = new QWidget(this);
    left->setFixedWidth(300);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    titleLabel_ = caption(left);
    titleLabel_->setStyleSheet(QStringLiteral("color: rgb(170,177,185); font-size: 16px;"));
    leftLayout->addWidget(titleLabel_);
    rangeCaption_ = caption(left);
    leftLayout->addWidget(rangeCaption_);
    rangePanel_ = new QWidget(left);
    rangePanel_->setStyleSheet(QStringLiteral("background: rgb(32,35,43); border-radius: 5px;"));
    auto* rangeLayout = new QVBoxLayout(rangePanel_);
    auto* fields = new QGridLayout();
    fields->setHorizontalSpacing(6);
    startLabel = new QLabel(rangePanel_);
    endLabel = new QLabel(rangePanel_);
    startTime = new ClipTimeFields(rangePanel_);
    endTime = new ClipTimeFields(rangePanel_);
    resetStartBtn = pictureButton(rangePanel_, QStringLiteral("ZantImage/Cut/btnReset"), QSize(22, 22));
    resetEndBtn = pictureButton(rangePanel_, QStringLiteral("ZantImage/Cut/btnReset"), QSize(22, 22));
    fields->addWidget(startLabel, 0, 0);
    fields->addWidget(startTime, 0, 1);
    fields->addWidget(resetStartBtn, 0, 2);
    fields->addWidget(endLabel, 1, 0);
    fields->addWidget(endTime, 1, 1);
    fields->addWidget(resetEndBtn, 1, 2);
    fields->setColumnStretch(1, 1);
    rangeLayout->addLayout(fields);
    rangeLabel = new QLabel(rangePanel_);
    rangeLabel->setWordWrap(true);
    rangeLayout->addWidget(rangeLabel);
    auto* rangeButtons = new QHBoxLayout();
    setStartBtn = button(rangePanel_);
    setEndBtn = button(rangePanel_);
    for (QPushButton* b : {setStartBtn, setEndBtn}) rangeButtons->addWidget(b);
    rangeLayout->addLayout(rangeButtons);
    leftLayout->addWidget(rangePanel_);
    panelCaption_ = caption(left);
    leftLayout->addWidget(panelCaption_);
    auto* panel = new QWidget(left);
    panel->setStyleSheet(QStringLiteral("background: rgb(32,35,43); border-radius: 5px;"));
    // Left empty here: it is the place for the controls of the particular tool, under the caption
    // taken from panelKey_.
    toolPanel_ = new QVBoxLayout(panel);
    leftLayout->addWidget(panel);
    leftLayout->addStretch(1);
    replaceFileBtn = button(left);
    exportBtn = button(left);
    exportBtn->setMinimumHeight(34);
    exportBtn->setObjectName(QStringLiteral("exportBtn"));
    leftLayout->addWidget(replaceFileBtn);
    leftLayout->addWidget(exportBtn);
    root->addWidget(left);

    auto* right = new QVBoxLayout();
    playerArea_ = new QWidget(this);
    playerArea_->setMinimumSize(640, 400);
    playerArea_->setStyleSheet(QStringLiteral("background: black;"));
    // Constructing the layout with the area as parent installs it; openFile later adds the
    // engine's view to it.
    new QVBoxLayout(playerArea_);
    playerArea_->layout()->setContentsMargins(0, 0, 0, 0);
    right->addWidget(playerArea_, 1);
    noteLabel = new QLabel(this);
    noteLabel->setWordWrap(true);
    noteLabel->setStyleSheet(QStringLiteral("color: rgb(240,190,90);"));
    noteLabel->hide();
    right->addWidget(noteLabel);
    bottomBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(bottomBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    playBtn = button(bottomBar_);
    stopBtn = button(bottomBar_);
    auto* host = new CutBarHost(bottomBar_);
    cutBar = new widgets::RDCutProgressView(QRectF(0, 0, 400, 44), host);
    cutBar->setTickMark(true);
    // From here on the bar reports presses, seeks, handle drags and releases to the four action
    // methods below.
    cutBar->setDelegate(this);
    host->bar = cutBar;
    timeLabel = new QLabel(bottomBar_);
    volumeBtn = pictureButton(bottomBar_, QStringLiteral("ZantImage/Reverse/btnOpenVolume"), QSize(28, 28));
    volumeSlider = new QSlider(Qt::Horizontal, bottomBar_);
    volumeSlider->setRange(0, 100);
    volumeSlider->setValue(100);
    volumeSlider->setFixedWidth(90);
    bar->addWidget(playBtn);
    bar->addWidget(stopBtn);
    bar->addWidget(host, 1);
    bar->addWidget(timeLabel);
    bar->addWidget(volumeBtn);
    bar->addWidget(volumeSlider);
    right->addWidget(bottomBar_);
    root->addLayout(right, 1);

    timer_ = new QTimer(this);
    // Five updates a second, and only during playback; code that seeks while paused has to call
    // tick itself.
    timer_->setInterval(200);
    connect(timer_, &QTimer::timeout, this, &SingleClipFrame::tick);
    connect(playBtn, &QPushButton::clicked, this, &SingleClipFrame::playAction);
    connect(stopBtn, &QPushButton::clicked, this, &SingleClipFrame::stopAction);
    connect(setStartBtn, &QPushButton::clicked, this, [this] { setStartAtPlayHead(); });
    connect(setEndBtn, &QPushButton::clicked, this, [this] { setEndAtPlayHead(); });
    // The start goes back to 0 and the end stays. The play head jumps to 0 as well, and tick shows
    // it because the timer may not be running.
    resetStartBtn->setMouseDownAction([this](widgets::ZorButton*) {
        applyRange(withStart(range_, 0, totalUs()));
        preview_->seek(0);
        tick();
    });
    // The end goes to the full duration, yet the play head returns to the beginning here too, not
    // to the new end.
    resetEndBtn->setMouseDownAction([this](widgets::ZorButton*) {
        applyRange(withEnd(range_, totalUs(), totalUs()));
        preview_->seek(0);
        tick();
    });
    for (ClipTimeFields* group : {startTime, endTime}) {
        const bool start = group == startTime;
        // An edit that arrives together with a press on one of the set buttons must not seek.
        // Those buttons read the play head when clicked, and a seek to the typed time would make
        // them take that time instead of the position the user saw.
        connect(group, &ClipTimeFields::edited, this, [this, start](qint64 t, QWidget* pressed) {
            timeChanged(start, t, pressed == setStartBtn || pressed == setEndBtn);
        });
        connect(group, &ClipTimeFields::stepped, this, [this, start](qint64 t) { timeChanged(start, t, false); });
        connect(group, &ClipTimeFields::typedOn, this, [this, start](qint64 t) { timeTypedOn(start, t); });
        // The steppers belong to the side whose field was pressed last.
        connect(group, &ClipTimeFields::fieldPressed, this, [this, start] { (start ? endTime : startTime)->setSteppersEnabled(false); });
    }
    volumeBtn->setMouseDownAction([this](widgets::ZorButton*) { toggleMute(); });
    // Only changes by the user come through here, since showVolume blocks the signal for its own.
    // Dragging to 0 counts as muting, and any higher value ends the mute.
    connect(volumeSlider, &QSlider::valueChanged, this, [this](int v) {
        volume_ = v / 100.0;
        muted_ = v == 0;
        preview_->setVolume(volume_);
        showVolume();
    });
    connect(replaceFileBtn, &QPushButton::clicked, this, [this] {
        // playAction is a toggle, so it may be used as a pause only while playing; otherwise it
        // would start playback behind the panel.
        if (playing_) playAction();
        widgets::OpenPanelRequest request;
        request.message = localized(QStringLiteral("Main_Sel_File_Hit"));
        request.cancelTitle = localized(QStringLiteral("OpenPanelCancelTitle"));
        request.prompt = localized(QStringLiteral("OpenPanelOpenTitle"));
        request.allowedFileTypes = widgets::openPanelFileTypes(acceptsPictures(), false);
        QStringList chosen = widgets::runOpenPanel(request);
        if (!chosen.isEmpty()) openFile(chosen.first());
    });
    connect(exportBtn, &QPushButton::clicked, this, &SingleClipFrame::openExportDialog);
    exportBtn->setEnabled(false);
    changeLanguage();
}

// False for every file in a tool that takes no pictures, which means openFile then tries it as a
// video.
bool SingleClipFrame::isPicture(const QString& path) const {
    return acceptsPictures() && widgets::hasAllowedExtension(path, widgets::pictureFileTypes());
}

void SingleClipFrame::windowDidLoad() {
    if (!videoPath_.isEmpty()) openFile(videoPath_);
    changeLanguage();
}

// Replaces the clip and resets play state, volume and range. When opening fails, videoPath_ and
// range_ keep their values, a note is shown and export stays enabled only if the preview still
// reports an open clip.
bool SingleClipFrame::openFile(const QString& path) {
    QWidget* old = qobject_cast<QWidget*>(preview_->view());
    bool picture = isPicture(path);
    // The preview is asked for at least 640 by 360, even if the area is smaller at this moment.
    if (!preview_->open(path, picture, std::max(640, playerArea_->width()), std::max(360, playerArea_->height()))) {
        showNote(localized(QStringLiteral("SingleClipOpenFailed")));
        exportBtn->setEnabled(preview_->isOpen());
        return false;
    }
    // The preview may keep its view or make a new one; the old widget is deleted only when it is
    // no longer the one in use.
    if (old && old != qobject_cast<QWidget*>(preview_->view())) delete old;
    showNote(QString());
    videoPath_ = path;
    QWidget* view = qobject_cast<QWidget*>(preview_->view());
    view->setObjectName(QStringLiteral("enginePreview"));
    playerArea_->layout()->addWidget(view);
    playing_ = false;
    // A picture has no time, so the range controls and the playback bar are hidden, and shown
    // again for the next video.
    rangePanel_->setVisible(!picture);
    rangeCaption_->setVisible(!picture);
    bottomBar_->setVisible(!picture);
    exportBtn->setEnabled(true);
    volume_ = 1.0;
    muted_ = false;
    preview_->setVolume(volume_);
    showVolume();
    // The range comes before mediaOpened, so that the tool's own code already finds the new file's
    // range and info.
    setRange(0, preview_->info().duration_us);
    mediaOpened();
    changeLanguage();
    return true;
}

int64_t SingleClipFrame::totalUs() const { return preview_->info().duration_us; }

// Starts from the whole clip and sets the end first, so the start is checked against the new end
// and not against the old range. For 2 to 5 s of a 10 s clip the steps are 0 to 10, 0 to 5, then 2
// to 5.
void SingleClipFrame::setRange(int64_t start_us, int64_t end_us) {
    const int64_t total = totalUs();
    applyRange(withStart(withEnd(ClipRange{0, total}, end_us, total), start_us, total));
}

// Stores a range that has already been checked and shows it on the bar and in the fields; the play
// head stays where it is. The bar takes fractions, so 2 to 5 s of 10 s become 0.2 and 0.5. With a
// duration of 0 the bar is skipped, as the division would have no meaning.
void SingleClipFrame::applyRange(ClipRange range) {
    range_ = range;
    const int64_t total = totalUs();
    if (total > 0) cutBar->setLowerValue(float(double(range_.start_us) / total), float(double(range_.end_us) / total));
    showRange();
}

// Takes a finished edit of one end. The helper returns the nearest range it allows, and if that
// differs from what was typed, the edit is dropped as a whole instead of being corrected: with 2
// to 5 s in use, a typed start of 7 s puts 2 s back in the field.
void SingleClipFrame::timeChanged(bool start, int64_t time_us, bool keepPlayHead) {
    const int64_t total = totalUs();
    const ClipRange wanted = start ? ClipRange{time_us, range_.end_us} : ClipRange{range_.start_us, time_us};
    const ClipRange kept = start ? withStart(range_, time_us, total) : withEnd(range_, time_us, total);
    if (total <= 0 || kept != wanted) {
        showRange();  // not a range: the fields show the one in use
        return;
    }
    applyRange(kept);
    if (!keepPlayHead) seekTo(time_us);
}

// Follows the typing as it goes on. Unlike timeChanged it leaves the fields alone when the time
// does not fit, since rewriting them would destroy a half-typed number.
void SingleClipFrame::timeTypedOn(bool start, int64_t time_us) {
    const int64_t total = totalUs();
    const ClipRange wanted = start ? ClipRange{time_us, range_.end_us} : ClipRange{range_.start_us, time_us};
    const ClipRange kept = start ? withStart(range_, time_us, total) : withEnd(range_, time_us, total);
    // Not a range yet: the rest of the time is still to be typed; leaving the fields decides.
    if (total <= 0 || kept != wanted) return;
    applyRange(kept);
    seekTo(time_us);
}

void SingleClipFrame::seekTo(int64_t time_us) {
    preview_->seek(time_us);
    tick();
}

// The position is read once and used for both the range and the bar, so the two agree even if
// playback moves on in between.
void SingleClipFrame::setStartAtPlayHead() {
    const int64_t position = preview_->positionUs();
    applyRange(startAtPlayHead(range_, position, totalUs()));
    if (totalUs() > 0) cutBar->setProgress(float(double(position) / totalUs()));
}

void SingleClipFrame::setEndAtPlayHead() {
    const int64_t position = preview_->positionUs();
    applyRange(endAtPlayHead(range_, position, totalUs()));
    if (totalUs() > 0) cutBar->setProgress(float(double(position) / totalUs()));
}

// volume_ keeps its level during a mute: 0.4 shows as 0 on the slider and comes back as 0.4. If
// the slider itself was pulled to 0 there is no level to return to, so full volume is used;
// otherwise the click would change nothing audible.
void SingleClipFrame::toggleMute() {
    muted_ = !muted_;
    if (!muted_ && volume_ <= 0) volume_ = 1.0;
    preview_->setVolume(muted_ ? 0.0 : volume_);
    showVolume();
}

void SingleClipFrame::showVolume() {
    {
        // Without the blocker, showing 0 for a mute would run the slider's handler, which would
        // overwrite volume_ with 0 and lose the level to return to.
        QSignalBlocker quiet(volumeSlider);
        // Rounded because the product can fall just short: 0.29 * 100 is slightly under 29 and
        // would be cut to 28.
        volumeSlider->setValue(muted_ ? 0 : int(std::lround(volume_ * 100)));
    }
    const QString stem = muted_ ? QStringLiteral("ZantImage/Reverse/btnCloseVolume") : QStringLiteral("ZantImage/Reverse/btnOpenVolume");
    volumeBtn->setNormalImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_Normal@2x.png")));
    volumeBtn->setOnImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_On@2x.png")));
    volumeBtn->setDownImage(::services::Language::pixmapWithfileName(stem + QStringLiteral("_Down@2x.png")));
    volumeBtn->update();
}

// Pauses the engine but leaves playing_ as it is, so that the release knows whether to resume.
// dragging_ makes tick stand aside, as the timer may still be running.
void SingleClipFrame::actionMouseDownForCutProgressViewBlock(widgets::RDCutProgressView*, float) {
    dragging_ = true;
    preview_->pause();
}

// progress is a fraction of the whole clip, not of the range: 0.25 of 8 s is 2 s. The label is
// written here because tick does nothing during a drag.
void SingleClipFrame::actionSeekToTimeForCutProgressViewBlock(widgets::RDCutProgressView*, float progress) {
    int64_t t = int64_t(double(progress) * preview_->info().duration_us);
    preview_->seek(t);
    timeLabel->setText(formatTime(t) + QStringLiteral(" / ") + formatTime(preview_->info().duration_us));
}

// Handles a drag of either end of the range; any handle other than the left one is treated as the
// right. The preview seeks to the moved end, so the user sees the picture at the cut.
void SingleClipFrame::actionMouseMovedForCutProgressViewBlock(widgets::RDCutProgressView*, float startvalue,
                                                              float stopvalue, int64_t handleType) {
    const int64_t total = totalUs();
    const bool left = handleType == widgets::RDCutProgressView::kLeftHandle;
    // Only the dragged end moves; it stops where the range would become too short.
    const ClipRange moved = left ? withStart(range_, int64_t(double(startvalue) * total), total)
                                 : withEnd(range_, int64_t(double(stopvalue) * total), total);
    // True when the helper did not accept the dragged position. Only then is the bar written back;
    // otherwise it already shows the new range.
    const bool held = left ? moved.start_us != int64_t(double(startvalue) * total) : moved.end_us != int64_t(double(stopvalue) * total);
    range_ = moved;
    if (held) cutBar->setLowerValue(float(double(range_.start_us) / total), float(double(range_.end_us) / total));
    showRange();
    const int64_t t = left ? range_.start_us : range_.end_us;
    preview_->seek(t);
    timeLabel->setText(formatTime(t) + QStringLiteral(" / ") + formatTime(total));
}

// Resumes from the release position if playback was on before the press. Otherwise the preview
// stays paused at the last seek.
void SingleClipFrame::actionMouseUpForCutProgressViewBlock(widgets::RDCutProgressView*, float progress) {
    if (playing_) {
        preview_->seek(int64_t(double(progress) * preview_->info().duration_us));
        preview_->play();
    }
    dragging_ = false;
}

void SingleClipFrame::showRange() {
    startTime->setTimeUs(range_.start_us);
    endTime->setTimeUs(range_.end_us);
    rangeLabel->setText(localized(QStringLiteral("Duration:")) + QLatin1Char(' ') + formatTime(range_.end_us - range_.start_us));
}

// Toggles between playing and paused; callers that want a pause check playing_ first.
// changeLanguage at the end swaps the button's text and refreshes the time.
void SingleClipFrame::playAction() {
    if (!preview_->isOpen()) return;
    if (playing_) {
        preview_->pause();
        timer_->stop();
    } else {
        preview_->play();
        timer_->start();
    }
    playing_ = !playing_;
    changeLanguage();
}

// Goes back to the beginning of the clip, not to the start of the range as the end of playback
// does.
void SingleClipFrame::stopAction() {
    preview_->pause();
    timer_->stop();
    playing_ = false;
    preview_->seek(0);
    cutBar->setProgress(0);
    changeLanguage();
}

// Copies the engine's position to the bar and the label. During a drag it does nothing, or it
// would pull the bar away from the mouse.
void SingleClipFrame::tick() {
    if (dragging_) return;
    int64_t t = preview_->positionUs(), total = preview_->info().duration_us;
    if (total > 0) cutBar->setProgress(float(double(t) / total));
    timeLabel->setText(formatTime(t) + QStringLiteral(" / ") + formatTime(total));
}

// An empty text hides the label. startExport also reads this text as the reason when fillExport
// refuses.
void SingleClipFrame::showNote(const QString& text) {
    noteLabel->setText(text);
    noteLabel->setVisible(!text.isEmpty());
}

void SingleClipFrame::openExportDialog() {
    if (!preview_->isOpen()) return;
    if (playing_) playAction();
    // The previous session works on the previous dialog, so it goes first.
    session_.reset();
    if (dialog_) dialog_->deleteLater();
    dialog_ = new exportkit::ExportWindowController(this);
    // A picture keeps its kind (bmp and gif become png); a video becomes MP4.
    QString ext = QFileInfo(videoPath_).suffix().toLower();
    if (!preview_->info().picture) ext = QStringLiteral("mp4");
    else if (ext == QLatin1String("bmp") || ext == QLatin1String("gif")) ext = QStringLiteral("png");
    dialog_->setInputFileName(QStringLiteral("clip.") + ext);
    dialog_->setHiddenMergeAllIntoOne(true);
    // The engine renders with fixed settings: nothing to copy, no encoder to choose.
    dialog_->setHiddenEncodingOptions(true);
    dialog_->setStartExportCallbackBlock([this](const QString& path) { startExport(path); });
    // The session and the start callback must be in place before the dialog runs, because
    // startExport reports through session_.
    session_ = std::make_unique<exportkit::ExportSession>(dialog_);
    dialog_->runModal(this);
}

// Also serves as the stop: called while a job is running, it ends that job and starts nothing.
// Otherwise it makes the folder, gathers the settings and starts a job; failures before that point
// go to the session and no job is made.
void SingleClipFrame::startExport(const QString& path) {
    if (job_ && job_->running()) {
        job_->stop();
        return;
    }
    session::SingleClipExport settings;
    settings.input = videoPath_;
    const QFileInfo proposed(path);
    if (!QDir().mkpath(proposed.path())) {
        if (session_)
            session_->finishFailed(
                kestrel::session::failureLine(proposed.path(), kestrel::session::outputFolderReason(proposed.path())));
        return;
    }
    // completeBaseName cuts only at the last dot, so "a.b.mp4" keeps "a.b" as its name and "mp4"
    // as its suffix.
    settings.output = ::services::uniqueOutputPath(proposed.path(), proposed.completeBaseName(), proposed.suffix());
    settings.start_us = range_.start_us;
    settings.end_us = range_.end_us;
    settings.source_width = preview_->info().width;
    settings.source_height = preview_->info().height;
    settings.picture = preview_->info().picture;
    // The tool adds its own settings here. If it returns false, the note on screen becomes the
    // failure message, so it has to call showNote first.
    if (!fillExport(settings)) {
        if (session_) session_->finishFailed(noteLabel->text());
        return;
    }
    auto* job = new session::SingleClipExportJob(settings, this);
    job_ = job;
    if (session_) session_->begin();
    // session_ is checked at each signal, since openExportDialog may have replaced it while the
    // job was running.
    connect(job, &session::Job::progressChanged, this, [this](double f) {
        if (session_) session_->setProgress(f);
    });
    connect(job, &session::Job::finished, this, [this, job](const session::JobResult& result) {
        if (session_) {
            if (result.done()) session_->finishSucceeded(result.outputs.value(0));
            else if (result.stopped()) session_->finishStopped();
            else if (!result.message.isEmpty()) session_->finishFailed(result.message);
            else
                session_->finishFailed(kestrel::session::failureLine(
                    QFileInfo(videoPath_).fileName(), kestrel::session::failureReason(result, {videoPath_, QString(), 0})));
        }
        Q_EMIT exportEnded(result);
        // Deferred because the job is still emitting the signal that led here; deleting it now
        // would pull it away under its own call.
        job->deleteLater();
    });
    job->start();
}

void SingleClipFrame::closeEvent(QCloseEvent* event) {
    timer_->stop();
    if (job_ && job_->running()) job_->stop();
    preview_->pause();
    widgets::ToolWindow::closeEvent(event);
}

// A language change can arrive as a Qt event or through the notification centre. Handling both
// does no harm, as changeLanguage only shows the current state again.
void SingleClipFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) changeLanguage();
    widgets::ToolWindow::changeEvent(event);
}

// Rewrites the texts, and doubles as the general refresh after playing_ changes or a file is
// opened.
void SingleClipFrame::changeLanguage() {
    // The header reads as the collage's: the suite's editor name, this tool, the version.
    titleLabel_->setText(QStringLiteral("%1 %2 %3 ").arg(localized(QStringLiteral("VelmoraLabelTitle")), localized(titleKey_),
                                                         ::services::Language::getCurrentVersion()));
    setWindowTitle(localized(titleKey_));
    rangeCaption_->setText(localized(QStringLiteral("TimeRange")));
    startLabel->setText(localized(QStringLiteral("Start:")));
    endLabel->setText(localized(QStringLiteral("End:")));
    panelCaption_->setText(localized(panelKey_));
    setStartBtn->setText(localized(QStringLiteral("SetStartBtnTitle")));
    setEndBtn->setText(localized(QStringLiteral("SetEndBtnTitle")));
    for (widgets::ZorButton* b : {resetStartBtn, resetEndBtn}) b->setToolTip(localized(QStringLiteral("ResetRangeBtnTitle")));
    volumeBtn->setToolTip(localized(QStringLiteral("Collage_Mute")));
    replaceFileBtn->setText(localized(QStringLiteral("AddFileBtnTitle")));
    exportBtn->setText(localized(QStringLiteral("Export")));
    playBtn->setText(localized(playing_ ? QStringLiteral("PauseBtnTitle") : QStringLiteral("PlayBtnTitle")));
    stopBtn->setText(localized(QStringLiteral("StopBtnTitle")));
    for (QPushButton* b : {setStartBtn, setEndBtn}) b->setToolTip(b->text());
    // Arabic texts read right to left; times and numbers stay left to right.
    widgets::applyTextDirection(this);
    // Must follow applyTextDirection, whose direction it overrides for the numbers. The search
    // over the whole window also catches spin boxes a tool has put into its panel; boxes listed
    // twice are merely set twice.
    QList<QWidget*> numbers = {startTime, endTime, timeLabel};
    for (ClipTimeFields* group : {startTime, endTime}) numbers << group->findChildren<QWidget*>();
    for (QAbstractSpinBox* box : findChildren<QAbstractSpinBox*>()) numbers << box << box->findChildren<QWidget*>();
    for (QWidget* number : numbers) number->setLayoutDirection(Qt::LeftToRight);
    showRange();
    tick();
}

}  // namespace kestrel::tools::shared
