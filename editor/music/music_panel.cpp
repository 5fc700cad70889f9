/*
 * Edits a list of background music items and previews them, alone or with the video. An edit of an
 * item goes into musicList_ first, and the time rows and range bars are then written back from it,
 * so that they show what was stored. The selected index, the items' selected flags and the row
 * widgets must agree, so the rows are rebuilt when the list grows or shrinks. The music preview
 * has a player of its own, replaced at each selection; the video preview receives the list through
 * applyPreview.
 */
#include "editor/music/music_panel.h"

#include <QFileDialog>
#include <QFontMetricsF>
#include <array>
#include <cmath>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

#include "engine/player/DIVuverIzizud.h"
#include "services/language.h"
#include "session/edit/music_mix.h"
#include "session/edit/music_timing.h"
#include "session/media/first_frame.h"

namespace kestrel::editor {

using kestrel::session::millisecondTexts;
using kestrel::session::secondsFromMillisecondTexts;
using kestrel::session::steppedMusicFieldValue;
using kestrel::session::newMusicInfo;
using kestrel::session::applySpanRule;
using kestrel::session::setPositionLength;
using kestrel::session::setPruneLength;
using kestrel::session::setPruneStartAt;
using kestrel::session::setPruneEndAt;
using kestrel::session::soundLengthSeconds;

using services::localized;

namespace {

const QStringList kMusicTypes = {"mov", "qt",  "mp4", "m4v", "flv", "ts",   "m2ts", "mts", "mkv",  "mka",
                                 "mpg", "mpeg", "mpa", "m2v", "mpv", "dat",  "avi",  "divx", "3gp", "3g2",
                                 "mxf", "tp",  "trp", "nut", "h261", "h264", "mod",  "tod", "wmv",  "mp3",
                                 "mp2", "m4a", "m4r", "flac", "wav", "wma",  "ogg",  "aac", "ac3"};


}  // namespace

// The controls must exist before they are titled and put in the state for no item. enableMusicEdit
// switches the check box for the original sound on whatever its argument, so that box is turned
// off last.
MusicPanel::MusicPanel(QWidget* parent) : QWidget(parent) {
    audioTimer_.setInterval(100);
    QObject::connect(&audioTimer_, &QTimer::timeout, this, [this] { changeMusicPlayerSlider(); });
    buildUi();
    changelanguage();
    refreshMusicTimeField(-1);
    enableMusicEdit(false);
    removeOriginalmusicBtn_->setEnabled(false);
}

MusicPanel::~MusicPanel() {
    // A field that loses the focus while the panel goes hands nothing over to it.
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->disconnect(this);
    audioTimer_.stop();
    // The music preview goes first, so its end-of-play block can no longer reach this panel.
    if (rdmusicPlayer_) rdmusicPlayer_->setPlayerDidEndBlock({});
    rdmusicPlayer_.reset();
    // The bars are child widgets, destroyed by the base class after this destructor has run, so
    // they must not keep a pointer to a delegate that is already gone.
    musicRangSlider_->setDelegate(nullptr);
    pruneRangSlider_->setDelegate(nullptr);
}

// Widgets created with the panel as parent move under content when its layout takes them over, and
// so scroll with it. Their captions come from changelanguage.
void MusicPanel::buildUi() {
    // The rows scroll when they need more than the panel's height (Track Trimming adds a block):
    // squeezed, they would be cut in half.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("musicPanelScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("#musicPanelScroll, #musicPanelContent { background: transparent; }"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("musicPanelContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);
    auto titled = [&](const QString& key, QWidget* parent) {
        QLabel* label = panel::makeLabel(parent);
        label->setProperty("key", key);
        titledLabels_.append(label);
        return label;
    };

    auto* addRow = new QHBoxLayout;
    loadmusicBtn_ = panel::makeTextButton(this, "ZantImage/Cut/btnCommonBlack", [this](auto*) { loadMusicAction(); });
    deletedMusicBtn_ = panel::makePictureButton(this, "ZantImage/SubFun/btnDeleteWaterMark_Normal.png", [this](auto*) { deleteMusic(); });
    addRow->addWidget(titled("Add to Timeline:", this));
    addRow->addWidget(loadmusicBtn_);
    addRow->addStretch();
    addRow->addWidget(deletedMusicBtn_);
    column->addLayout(addRow);

    listLayout_ = panel::makeListArea(this, 100, column);

    column->addWidget(titled("SetthemusicpositionString", this));
    musicRangSlider_ = new kestrel::widgets::MusicRangeSlider(QRectF(0, 0, 260, 30), this);
    musicRangSlider_->setFixedHeight(30);
    musicRangSlider_->setDelegate(this);
    column->addWidget(musicRangSlider_);

    // Builds one row of time fields with its up and down buttons. This helper refers to locals and
    // is used only inside buildUi, while the callbacks it connects outlive it and therefore copy
    // row.
    auto addRowFields = [&](TimeRow row, QWidget* host, QGridLayout* into, int at, const QString& key) {
        rows_[row] = panel::makeTimeGroup(host, this);
        into->addWidget(titled(key, host), at, 0);
        into->addWidget(rows_[row].box, at, 1);
        steppers_[row][0] = panel::makeStepperButton(host, true, [this, row](auto*) { stepRow(row, +1); });
        steppers_[row][1] = panel::makeStepperButton(host, false, [this, row](auto*) { stepRow(row, -1); });
        into->addWidget(steppers_[row][0], at, 2);
        into->addWidget(steppers_[row][1], at, 3);
        // A typed time is taken when its field is left or Return is pressed, once.
        for (size_t i = 0; i < 4; ++i)
            QObject::connect(rows_[row].fields[i], &QLineEdit::editingFinished, this, [this, row] { readRow(row); });
    };
    auto* positionGrid = new QGridLayout;
    addRowFields(kPositionStart, this, positionGrid, 0, "StartFieldLabelstringValue");
    addRowFields(kPositionLength, this, positionGrid, 1, "LengthFieldLabelstringValue");
    column->addLayout(positionGrid);

    pruneMusicBtn_ = panel::makeCheckBox(this, [this](auto*) { togglePrune(); });
    column->addWidget(pruneMusicBtn_);
    pruneContentView_ = new QWidget(this);
    auto* pruneColumn = new QVBoxLayout(pruneContentView_);
    pruneColumn->setContentsMargins(0, 0, 0, 0);
    pruneRangSlider_ = new kestrel::widgets::RDCutProgressView(QRectF(0, 0, 260, 30), pruneContentView_);
    pruneRangSlider_->setIsNew(true);
    pruneRangSlider_->setFixedHeight(30);
    pruneRangSlider_->setLowerValue(0, 1);
    pruneRangSlider_->setDelegate(this);
    pruneColumn->addWidget(pruneRangSlider_);
    auto* pruneGrid = new QGridLayout;
    addRowFields(kPruneStart, pruneContentView_, pruneGrid, 0, "StartFieldLabelstringValue");
    addRowFields(kPruneLength, pruneContentView_, pruneGrid, 1, "LengthFieldLabelstringValue");
    pruneColumn->addLayout(pruneGrid);
    auto* pruneTransport = new QHBoxLayout;
    playPruneMusicBtn_ = panel::makePictureButton(pruneContentView_, "ZantImage/GifMaker/btnPlay_Normal@2x.png", [this](auto*) { playPrune(); });
    stopPruneMusicBtn_ = panel::makePictureButton(pruneContentView_, "ZantImage/GifMaker/btnStop_Normal@2x.png", [this](auto*) { stopAudio(); });
    pruneMusicLeftBtn_ = panel::makePictureButton(pruneContentView_, "ZantImage/Join/btnSetStart_Normal@2x.png", [this](auto*) {
        kestrel::model::MusicInfo* info = selectedInfo();
        if (!info || !rdmusicPlayer_) return;
        setPruneStartAt(*info, rdmusicPlayer_->currentTime().seconds(), musicDuration());
        refreshMusicTimeField(selectedMusicIndex_);
        updateMusicSlider();
    });
    pruneMusicRightBtn_ = panel::makePictureButton(pruneContentView_, "ZantImage/Join/btnSetEnd_Normal@2x.png", [this](auto*) {
        kestrel::model::MusicInfo* info = selectedInfo();
        if (!info || !rdmusicPlayer_) return;
        setPruneEndAt(*info, rdmusicPlayer_->currentTime().seconds(), videoDuration());
        refreshMusicTimeField(selectedMusicIndex_);
        updateMusicSlider();
    });
    stopPruneMusicBtn_->setEnabled(false);
    for (auto* b : {playPruneMusicBtn_, stopPruneMusicBtn_, pruneMusicLeftBtn_, pruneMusicRightBtn_}) pruneTransport->addWidget(b);
    pruneTransport->addStretch();
    pruneColumn->addLayout(pruneTransport);
    column->addWidget(pruneContentView_);

    auto* toggles = new QHBoxLayout;
    fadeInBtn_ = panel::makeCheckBox(this, [this](auto*) { toggleFadeIn(); });
    fadeOutBtn_ = panel::makeCheckBox(this, [this](auto*) { toggleFadeOut(); });
    repeatMusicBtn_ = panel::makeCheckBox(this, [this](auto*) { toggleRepeat(); });
    for (auto* b : {fadeInBtn_, fadeOutBtn_, repeatMusicBtn_}) toggles->addWidget(b);
    column->addLayout(toggles);

    auto* itemRow = new QHBoxLayout;
    musicItemPlayPauseBtn_ = panel::makePictureButton(this, "ZantImage/GifMaker/btnPlay_Normal@2x.png", [this](auto*) { playOrPauseAudio(); });
    musicItemStopBtn_ = panel::makePictureButton(this, "ZantImage/GifMaker/btnStop_Normal@2x.png", [this](auto*) { stopAudio(); });
    musicItemStopBtn_->setEnabled(false);
    // The selected state means muted and follows the volume through setItemVolume, so a level
    // dragged to 0 counts as muted too. Muting at 0.4 stores 0.4 and sets 0; the next click
    // restores 0.4, or full level when nothing above 0 is stored.
    musicItemVolueBtn_ = panel::makePictureButton(this, "ZantImage/Reverse/btnOpenVolume_Normal@2x.png", [this](kestrel::widgets::ZorButton* b) {
        if (!hasSelection()) return;
        // Unmuting gives back the level the user had, not a fixed one.
        if (b->selected()) {
            setItemVolume(volumeBeforeMute_ > 0 ? volumeBeforeMute_ : 1.0f);
        } else {
            volumeBeforeMute_ = musicList_[selectedMusicIndex_].volume;
            setItemVolume(0.0f);
        }
    });
    musicItemVolueSlider_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 110, 20), this);
    musicItemVolueSlider_->setFixedSize(110, 20);
    musicItemVolueSlider_->setDelegate(this);
    musicItemVoluelabel_ = panel::makeLabel(this, "100%");
    for (QWidget* w : std::initializer_list<QWidget*>{musicItemPlayPauseBtn_, musicItemStopBtn_, musicItemVolueBtn_,
                                                      musicItemVolueSlider_, musicItemVoluelabel_})
        itemRow->addWidget(w);
    column->addLayout(itemRow);

    column->addWidget(titled("videooriginalsoundLabelstringValue", this));
    auto* originalRow = new QHBoxLayout;
    removeOriginalmusicBtn_ = panel::makeCheckBox(this, [this](auto*) { toggleRemoveOriginal(); });
    // The mute of the video's own sound, beside its level; unmuting gives back the level it had.
    originalVolumeBtn_ = panel::makePictureButton(this, "ZantImage/Reverse/btnOpenVolume_Normal@2x.png",
                                                  [this](auto*) { toggleOriginalMute(); });
    originalVolumeSlider_ = new kestrel::widgets::VolumeProgressSlider(QRectF(0, 0, 110, 20), this);
    originalVolumeSlider_->setFixedSize(110, 20);
    originalVolumeSlider_->setProgress(1.0f);
    originalVolumeSlider_->setDelegate(this);
    // A muted sound shows the closed speaker.
    for (kestrel::widgets::ZorButton* mute : {musicItemVolueBtn_, originalVolumeBtn_})
        mute->setSelectedImage(services::Language::pixmapWithfileName(QStringLiteral("ZantImage/Reverse/btnCloseVolume_Normal@2x.png")));
    originalRow->addWidget(removeOriginalmusicBtn_);
    originalRow->addWidget(originalVolumeBtn_);
    originalRow->addWidget(originalVolumeSlider_);
    column->addLayout(originalRow);
    column->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
}

void MusicPanel::changelanguage() {
    loadmusicBtn_->setContentTitle(localized("LocalMusicTitle"));
    panel::setCheckBoxTitle(fadeInBtn_, localized("Fade In"));
    panel::setCheckBoxTitle(fadeOutBtn_, localized("Fade Out"));
    panel::setCheckBoxTitle(repeatMusicBtn_, localized("RepeatMusic"));
    panel::setCheckBoxTitle(pruneMusicBtn_, localized("Track Trimming"));
    panel::setCheckBoxTitle(removeOriginalmusicBtn_, localized("Remove Original Music"));
    for (QLabel* label : titledLabels_) label->setText(localized(label->property("key").toString()));
    // Fitted last, because the font size of the toggle row depends on the new captions.
    fitToggleRow();
}

void MusicPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitToggleRow();
}

// Picks one font size for the three toggles, the largest from 13 down to 9 points at which they
// fit side by side. A panel 300 wide leaves 300 - 16 - 2 × 6 = 272; if the captions need 290 at 13
// points and 268 at 12, 12 is used. At 9 the loop ends without a check, so that size is taken even
// when it is too wide.
void MusicPanel::fitToggleRow() {
    constexpr int kPoints = 13, kFloorPoints = 9, kMargins = 16, kGap = 6;
    const std::array<kestrel::widgets::ZorButton*, 3> row{fadeInBtn_, fadeOutBtn_, repeatMusicBtn_};
    const int room = width() - kMargins - kGap * int(row.size() - 1);
    // Picture plus caption in the trial font, rounded up, with 2 to spare. It works on a copy of
    // the font, so trying a size does not change the button.
    const auto neededAt = [](kestrel::widgets::ZorButton* button, int points) {
        QFont font = button->font();
        font.setPointSize(points);
        const double picture = button->layoutInput().picture.width();
        return int(std::ceil(picture + QFontMetricsF(font).horizontalAdvance(button->contentTitle()))) + 2;
    };
    int points = kPoints;
    for (; points > kFloorPoints; --points) {
        int needed = 0;
        for (auto* button : row) needed += neededAt(button, points);
        if (needed <= room) break;
    }
    for (auto* button : row) {
        QFont font = button->font();
        font.setPointSize(points);
        button->setFont(font);
        button->setMinimumWidth(neededAt(button, points));
    }
}

// A null player is accepted: the video's length then comes from fileData and applyPreview does
// nothing. Music already in the list stays.
void MusicPanel::setPlayer(kestrel::player::DIVuverIzizud* player, kestrel::model::SimpleDataPtr fileData) {
    player_ = player;
    fileData_ = std::move(fileData);
    removeOriginalmusicBtn_->setEnabled(player_ != nullptr);
    enableMusicEdit(!musicList_.isEmpty());
}

// The player's length counts first, then the file record's, then 0, which means that no length is
// known; the bars are not divided by it then. With a mapping that halves the time for double
// speed, a 20 s source counts as 10 s.
double MusicPanel::videoDuration() const {
    const double source = player_ ? player_->duration().seconds() : fileData_ ? fileData_->sourceData.duration : 0;
    // Music is placed on the output's time line: the length that counts is the output's, after
    // the trim and the speed.
    return outputTimeOf_ && source > 0 ? outputTimeOf_(source) : source;
}

// The preview player is asked first, so after a change of selection the new player must be in
// place before this is used. The stored length serves when no player could be made.
double MusicPanel::musicDuration() const {
    if (rdmusicPlayer_) return rdmusicPlayer_->duration().seconds();
    return hasSelection() ? musicList_[selectedMusicIndex_].musicDuration : 0;
}

bool MusicPanel::removeOriginalMusic() const { return removeOriginalmusicBtn_->selected(); }

double MusicPanel::originalVolume() const { return originalVolumeSlider_->progress(); }

// ---- the list ------------------------------------------------------------------------------

void MusicPanel::reloadData() {
    // Deletion is put off to the event loop, so an old row still handling an event stays valid.
    // Until then it also remains in the layout, behind the new rows inserted at the front.
    for (auto* item : items_) item->deleteLater();
    items_.clear();
    for (int i = 0; i < musicList_.size(); ++i) {
        auto* item = new MusicCollectionViewItem(listLayout_->parentWidget());
        // The tag is the item's list index and comes back through the click callbacks, so shifted
        // indices need new tags.
        item->setViewTag(i);
        item->setMDelegate(this);
        item->setItem(musicList_[i]);
        listLayout_->insertWidget(i, item);
        items_.append(item);
    }
}

void MusicPanel::pauseVideoPreview() {
    if (!player_ || player_->playerStatus() != 1) return;
    if (pauseVideoPreview_) pauseVideoPreview_();
    else player_->pause();
}

void MusicPanel::loadMusicAction() {
    pauseVideoPreview();
    const QStringList chosen = panel::runOpenPanel(window(), QString(), kMusicTypes);
    if (chosen.isEmpty()) return;
    const QStringList refused = addMusicFiles(chosen);
    if (!refused.isEmpty()) panel::showAlert(this, alertPresenter_, localized("musicNoSoundMessage").arg(refused.join(", ")));
}

// Returns the names of files without a usable sound length. Each accepted file goes to the front:
// adding a and b to a list holding x gives b, a, x, with b selected. A path already listed gets a
// second item. With nothing accepted, the list, the selection and the loaded preview stay as they
// were.
QStringList MusicPanel::addMusicFiles(const QStringList& paths) {
    QStringList refused;
    const double V = videoDuration();
    // The playhead is mapped to output time like V, so newMusicInfo gets both on one time line.
    const double playhead = player_ ? player_->currentTime().seconds() : 0;
    const double now = outputTimeOf_ ? outputTimeOf_(playhead) : playhead;
    bool added = false;
    for (const QString& path : paths) {
        const double length = soundLengthSeconds(path);
        if (length <= 0) {
            refused.append(QFileInfo(path).fileName());
            continue;
        }
        musicList_.prepend(newMusicInfo(path, length, V, now));
        added = true;
    }
    if (!added) return refused;
    // Prepending has moved the earlier items, so flags and index are set again before the rows are
    // built from them.
    for (kestrel::model::MusicInfo& info : musicList_) info.selected = false;
    selectedMusicIndex_ = 0;
    musicList_[0].selected = true;
    reloadData();
    enableMusicEdit(true);
    selectMusic(0);
    return refused;
}

// Makes one item current and loads its file into the music preview, which stops any sound, also
// when the same item is chosen again. items_ must be as long as musicList_ here, since the rows
// are refreshed by index.
void MusicPanel::selectMusic(int index) {
    if (index < 0 || index >= musicList_.size()) return;
    for (int i = 0; i < musicList_.size(); ++i) musicList_[i].selected = i == index;
    selectedMusicIndex_ = index;
    for (int i = 0; i < items_.size(); ++i) items_[i]->setItem(musicList_[i]);
    kestrel::model::MusicInfo& info = musicList_[index];
    repeatMusicBtn_->setSelected(info.repeat);
    fadeInBtn_->setSelected(info.fadeIn);
    fadeOutBtn_->setSelected(info.fadeOut);
    pruneMusicBtn_->setEnabled(true);
    // The player is replaced first because updateMusicSlider asks it for the music's length. The
    // time fields come last, as the slider update runs applySpanRule on the item they show.
    initmusicPlayer(info.path);
    updateMusicSlider();
    refreshMusicTimeField(index);
}

void MusicPanel::checkMusic(int index) {
    if (index < 0 || index >= musicList_.size()) return;
    musicList_[index].isCheck = !musicList_[index].isCheck;
    items_[index]->setItem(musicList_[index]);
    addDubbingWithPlayer();
}

void MusicPanel::selectMusicCollectionViewItem(MusicCollectionViewItem* item) {
    // isCheck() of the row is its double-click latch, not the item's check mark. The first click
    // selects; a second one within 200 ms toggles the mark without loading the file again.
    if (item->isCheck()) return checkMusic(item->viewTag());
    selectMusic(item->viewTag());
}

void MusicPanel::checkMusicCollectionViewItem(MusicCollectionViewItem* item) { checkMusic(item->viewTag()); }

void MusicPanel::deleteMusic() {
    if (!hasSelection()) return;
    // The sound belongs to the item about to go, so it is stopped first; selectMusic or
    // showEmptyList then drops its player.
    stopAudio();
    musicList_.removeAt(selectedMusicIndex_);
    // The first item, if any, becomes the selected one, so the panel, the flags and the index agree.
    selectedMusicIndex_ = musicList_.isEmpty() ? -1 : 0;
    // The rows must shrink with the list before selectMusic walks them: with one row too many it
    // would read past the end of musicList_.
    reloadData();
    if (musicList_.isEmpty()) showEmptyList();
    else selectMusic(0);
    addDubbingWithPlayer();
}

void MusicPanel::removeAllMusic() {
    stopAudio();
    musicList_.clear();
    selectedMusicIndex_ = -1;
    reloadData();
    showEmptyList();
}

// The state without items: no preview player, zero times, the whole video as range and no music in
// it. The check box for the original sound is set after enableMusicEdit(false), which would leave
// it on even without a player.
void MusicPanel::showEmptyList() {
    if (rdmusicPlayer_) rdmusicPlayer_->setPlayerDidEndBlock({});
    rdmusicPlayer_.reset();
    refreshMusicTimeField(-1);
    musicRangSlider_->setVideoRangeLowerValue(0, 1);
    musicRangSlider_->setMusicRangeLowerValue(0, 0);
    enableMusicEdit(false);
    removeOriginalmusicBtn_->setEnabled(player_ != nullptr);
}

// ---- toggles ---------------------------------------------------------------------------------

void MusicPanel::toggleFadeIn() {
    // One assignment flips the button and stores the flag in the item, so the two cannot drift
    // apart; without an item the button keeps its state. The video preview gets the change when
    // the music is next applied.
    if (kestrel::model::MusicInfo* info = selectedInfo()) fadeInBtn_->setSelected(info->fadeIn = !fadeInBtn_->selected());
}

void MusicPanel::toggleFadeOut() {
    if (kestrel::model::MusicInfo* info = selectedInfo()) fadeOutBtn_->setSelected(info->fadeOut = !fadeOutBtn_->selected());
}

void MusicPanel::toggleRepeat() {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info) return;
    repeatMusicBtn_->setSelected(info->repeat = !repeatMusicBtn_->selected());
    musicRangSlider_->setIsRepeat(info->repeat);
    writeRows(*info);  // repeated, the music is heard over its whole span
}

void MusicPanel::togglePrune() {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info || !pruneMusicBtn_->isEnabled()) return;
    // Switching trimming off clears the flag and hides the block; the stored start and length stay
    // and show again when it is switched on.
    pruneMusicBtn_->setSelected(info->prune = !pruneMusicBtn_->selected());
    pruneContentView_->setVisible(info->prune);
}

// The button itself holds this setting and removeOriginalMusic reads it there, so it must be
// flipped before applyPreview collects the state.
void MusicPanel::toggleRemoveOriginal() {
    removeOriginalmusicBtn_->setSelected(!removeOriginalmusicBtn_->selected());
    applyPreview(kestrel::session::kPreviewSound);
}

// Sets the value, mute button, slider and label together, so they cannot disagree. 0.456 is shown
// as 46%, since the format rounds to whole numbers.
void MusicPanel::setItemVolume(float volume) {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info) return;
    info->volume = std::clamp(volume, 0.0f, 1.0f);
    musicItemVolueBtn_->setSelected(info->volume == 0);
    musicItemVolueSlider_->setProgress(info->volume);
    musicItemVoluelabel_->setText(QString::asprintf("%.f", info->volume * 100.0) + "%");
}

void MusicPanel::actionProgressForProgressSliderBlock(kestrel::widgets::VolumeProgressSlider* slider, float progress) {
    if (slider == musicItemVolueSlider_) setItemVolume(progress);
    else if (slider == originalVolumeSlider_) {
        // The slider itself holds the video's own level, so only the mute picture and the preview
        // have to follow. A drag down to 0 shows as muted.
        originalVolumeBtn_->setSelected(progress <= 0);
        applyPreview(kestrel::session::kPreviewSound);
    }
}

// Decides by the level, not by the button. From 0.7 the first click stores 0.7 and sets 0, and the
// second brings 0.7 back; with no level above 0 stored, it returns to full.
void MusicPanel::toggleOriginalMute() {
    const float level = originalVolumeSlider_->progress();
    if (level > 0) {
        originalVolumeBeforeMute_ = level;
        originalVolumeSlider_->setProgress(0.0f);
    } else {
        originalVolumeSlider_->setProgress(originalVolumeBeforeMute_ > 0 ? originalVolumeBeforeMute_ : 1.0f);
    }
    originalVolumeBtn_->setSelected(originalVolumeSlider_->progress() <= 0);
    applyPreview(kestrel::session::kPreviewSound);
}

// ---- time rows and bars ----------------------------------------------------------------------

void MusicPanel::writeRows(const kestrel::model::MusicInfo& info) {
    rows_[kPositionStart].setTexts(millisecondTexts(info.positionStart));
    // The length the music is heard: a new item spans to the video's end, but without Repeat
    // a shorter music stops at its own end.
    rows_[kPositionLength].setTexts(millisecondTexts(kestrel::session::musicPlayedLength(info)));
    rows_[kPruneStart].setTexts(millisecondTexts(info.pruneStart));
    rows_[kPruneLength].setTexts(millisecondTexts(info.pruneDuration));
}

// An index outside the list gives the neutral state; the constructor and showEmptyList pass -1 for
// that.
void MusicPanel::refreshMusicTimeField(int index) {
    if (index < 0 || index >= musicList_.size()) {
        // No item: the rows show no times (an item's times would be taken for this one's).
        for (TimeRow row : {kPositionStart, kPositionLength, kPruneStart, kPruneLength}) rows_[row].setTexts(millisecondTexts(0));
        musicRangSlider_->setMusicRangeLowerValue(0, 0);
        for (auto* b : {fadeInBtn_, fadeOutBtn_, pruneMusicBtn_, musicItemVolueBtn_, repeatMusicBtn_}) b->setSelected(false);
        musicItemPlayPauseBtn_->setEnabled(false);
        pruneContentView_->setVisible(false);
        musicItemVolueSlider_->setProgress(1.0f);
        musicItemVoluelabel_->setText("100%");
        return;
    }
    const kestrel::model::MusicInfo& info = musicList_[index];
    writeRows(info);
    fadeInBtn_->setSelected(info.fadeIn);
    fadeOutBtn_->setSelected(info.fadeOut);
    pruneMusicBtn_->setSelected(info.prune);
    repeatMusicBtn_->setSelected(info.repeat);
    musicItemVolueBtn_->setSelected(info.volume == 0);
    pruneContentView_->setVisible(info.prune);
    musicItemVolueSlider_->setProgress(info.volume);
    musicItemVoluelabel_->setText(QString::asprintf("%.f", info.volume * 100.0) + "%");
}

// Turns the item's seconds into the fractions the bars work with. The span rule runs first, as it
// may change the item.
void MusicPanel::updateMusicSlider() {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info) return;
    applySpanRule(*info);
    const double V = videoDuration(), M = musicDuration();
    if (V > 0) {
        // In a 20 s video an item from 5 to 15 s gives 0.25 and 0.75. The music bar's second value
        // is a length, not an end: 6 s of used music give 0.3.
        musicRangSlider_->setVideoRangeLowerValue(static_cast<float>(info->positionStart / V),
                                                  static_cast<float>(info->positionEnd / V));
        musicRangSlider_->setMusicRangeLowerValue(static_cast<float>(info->positionStart / V),
                                                  static_cast<float>(info->pruneDuration / V));
    }
    musicRangSlider_->setIsRepeat(info->repeat);
    // Here the second value is an end: in a 60 s piece, a part from 12 s lasting 6 s gives 0.2 and
    // 0.3. An unknown length leaves the bar as it was.
    if (M > 0)
        pruneRangSlider_->setLowerValue(static_cast<float>(info->pruneStart / M),
                                        static_cast<float>((info->pruneStart + info->pruneDuration) / M));
}

// Reads a row's fields into the selected item and returns whether the value was taken. A refused
// value leaves the item untouched; the callers ignore the result because they rewrite the rows
// from the item either way.
bool MusicPanel::storeRow(TimeRow row) {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info) return false;
    const auto& f = rows_[row].fields;
    const double t = secondsFromMillisecondTexts(f[0]->text(), f[1]->text(), f[2]->text(), f[3]->text());
    const double V = videoDuration();
    switch (row) {
    case kPositionStart: {
        if (t > V) return false;  // past the video's end: ignored
        // The length is taken before the start moves, so the item is shifted, not stretched. With
        // a 20 s video and an item from 5 to 15 s, typing 12 gives min(20, 12 + 10) = 20 as the
        // end, before the span rule.
        const double length = double(info->positionEnd) - info->positionStart;
        info->positionStart = static_cast<float>(std::clamp(t, 0.0, V));
        info->positionEnd = static_cast<float>(std::min(V, info->positionStart + length));
        applySpanRule(*info);
        break;
    }
    case kPositionLength:
        if (t <= 0) return false;
        setPositionLength(*info, t, V);
        break;
    case kPruneStart:
        if (t >= info->musicDuration) return false;  // past the music's end: ignored
        info->pruneStart = static_cast<float>(std::clamp(t, 0.0, double(info->musicDuration)));
        // A later start leaves less music behind it, so the present length goes through
        // setPruneLength once more.
        setPruneLength(*info, info->pruneDuration);
        break;
    case kPruneLength:
        if (t <= 0) {
            // Nothing of the music would be used: refused, and the length stays.
            panel::showAlert(this, alertPresenter_, localized("showmessageTime6"));
            return false;
        }
        setPruneLength(*info, t);
        break;
    }
    return true;
}

void MusicPanel::readRow(TimeRow row) {
    storeRow(row);
    // The rows show what the item holds: a value pulled to its limit or ignored shows as kept.
    if (const kestrel::model::MusicInfo* info = selectedInfo()) writeRows(*info);
    updateMusicSlider();
}

// Steps the field last clicked in this row; before any click there is none and nothing happens.
// setText does not raise editingFinished, so the value is stored here by hand. A 7 is written as
// 007 in the millisecond field and as 07 elsewhere.
void MusicPanel::stepRow(TimeRow row, int delta) {
    kestrel::widgets::RDTextField* field = editedFields_[row];
    if (!field || !hasSelection()) return;
    const bool ms = rows_[row].isFractionField(field);
    const int value = steppedMusicFieldValue(field->text().toInt(), delta, ms);
    field->setText(ms ? QString::asprintf("%03d", value) : QString::asprintf("%02d", value));
    storeRow(row);
    writeRows(musicList_[selectedMusicIndex_]);
    updateMusicSlider();
}

// Remembers the clicked field for stepRow and leaves only that row's steppers enabled, and these
// only with an item selected. Other rows keep the field they remembered.
void MusicPanel::actionMouseDownForTextFieldBlock(kestrel::widgets::RDTextField* field) {
    for (size_t r = 0; r < rows_.size(); ++r) {
        const bool inRow = rows_[r].contains(field);
        if (inRow) editedFields_[r] = field;
        for (auto* stepper : steppers_[r]) stepper->setEnabled(inRow && hasSelection());
    }
}

void MusicPanel::changeRangeValue(kestrel::widgets::MusicRangeSlider* slider) {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info || slider != musicRangSlider_) return;
    // The session function is named in full because this method's own name hides it. The bars are
    // set from the item afterwards, so the handles show what was stored.
    kestrel::session::changeRangeValue(*info, slider->positionLeftValue(), slider->positionRightValue(), videoDuration());
    writeRows(*info);
    updateMusicSlider();
}

void MusicPanel::changeProgress(kestrel::widgets::MusicRangeSlider* slider) {
    if (player_) player_->seekTime(platform::MediaTime::fromSeconds(slider->progress() * videoDuration(), 1000000000));
}

void MusicPanel::actionMouseMovedForCutProgressViewBlock(kestrel::widgets::RDCutProgressView* view, float startvalue,
                                                         float stopvalue, int64_t) {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info || view != pruneRangSlider_) return;
    const double M = musicDuration();
    // The handles come as fractions of the music's length: 0.2 and 0.5 of 60 s give a start of 12
    // s and a length of 18 s. A stop before the start would make the length negative, so it is
    // held at 0.
    info->pruneStart = static_cast<float>(startvalue * M);
    info->pruneDuration = static_cast<float>(std::max(0.0, (double(stopvalue) - startvalue) * M));
    applySpanRule(*info);
    writeRows(*info);
    const double V = videoDuration();
    if (V > 0)
        musicRangSlider_->setMusicRangeLowerValue(static_cast<float>(info->positionStart / V),
                                                  static_cast<float>(info->pruneDuration / V));
}

// ---- the music preview -------------------------------------------------------------------------

void MusicPanel::initmusicPlayer(const QString& path) {
    // The old player is stopped while it is still there to be paused, and its end block is removed
    // before it is dropped, because the block writes to the panel's controls.
    stopAudio();
    if (rdmusicPlayer_) rdmusicPlayer_->setPlayerDidEndBlock({});
    rdmusicPlayer_.reset();
    rdmusicPlayer_ = kestrel::player::DIVuverIzizud::initWithString(path.toStdString(), QRectF(0, 0, 20, 20));
    // Without a player the play buttons do nothing, and musicDuration falls back to the stored
    // length.
    if (!rdmusicPlayer_) return;
    // Resets the same flags and buttons as stopAudio, but without a pause, since the sound has
    // ended. The block holds this, so each place that drops the player clears it first.
    rdmusicPlayer_->setPlayerDidEndBlock([this] {
        audioTimer_.stop();
        isaudioplaying_ = false;
        playingPrune_ = false;
        panel::setPlayPictures(musicItemPlayPauseBtn_, false);
        panel::setPlayPictures(playPruneMusicBtn_, false);
        musicItemStopBtn_->setEnabled(false);
        stopPruneMusicBtn_->setEnabled(false);
    });
    rdmusicPlayer_->seekTime(platform::MediaTime::zero());
    pruneRangSlider_->setProgress(0);
    musicItemPlayPauseBtn_->setEnabled(true);
}

// Toggles the music preview without seeking, so a paused piece goes on from where it stood. The
// timer runs only along with the sound, as it moves the progress mark and ends a trimmed preview.
void MusicPanel::playOrPauseAudio() {
    if (!rdmusicPlayer_) return;
    isaudioplaying_ = !isaudioplaying_;
    // The two previews never sound at once.
    if (isaudioplaying_) pauseVideoPreview();
    if (isaudioplaying_) {
        rdmusicPlayer_->play();
        audioTimer_.start();
    } else {
        rdmusicPlayer_->pause();
        audioTimer_.stop();
        playingPrune_ = false;
    }
    panel::setPlayPictures(playingPrune_ ? playPruneMusicBtn_ : musicItemPlayPauseBtn_, isaudioplaying_);
    // At most one stop button is enabled, that of the transport which began the sound; while
    // paused both are off.
    musicItemStopBtn_->setEnabled(isaudioplaying_ && !playingPrune_);
    stopPruneMusicBtn_->setEnabled(isaudioplaying_ && playingPrune_);
}

// May be called with no player or with nothing playing, and ends in the same state. It does not
// rewind, and the player stays loaded.
void MusicPanel::stopAudio() {
    if (rdmusicPlayer_ && isaudioplaying_) rdmusicPlayer_->pause();
    audioTimer_.stop();
    isaudioplaying_ = false;
    playingPrune_ = false;
    panel::setPlayPictures(musicItemPlayPauseBtn_, false);
    panel::setPlayPictures(playPruneMusicBtn_, false);
    musicItemStopBtn_->setEnabled(false);
    stopPruneMusicBtn_->setEnabled(false);
}

void MusicPanel::playPrune() {
    kestrel::model::MusicInfo* info = selectedInfo();
    if (!info || !rdmusicPlayer_) return;
    rdmusicPlayer_->seekTime(platform::MediaTime::fromSeconds(info->pruneStart, 1000000000));
    // Set before the call, since playOrPauseAudio chooses its buttons by this flag. When idle it
    // becomes true and the trimmed part starts; during play it becomes false and the call pauses.
    playingPrune_ = !isaudioplaying_;
    playOrPauseAudio();
}

void MusicPanel::changeMusicPlayerSlider() {
    if (!rdmusicPlayer_) return;
    const double now = rdmusicPlayer_->currentTime().seconds(), length = rdmusicPlayer_->duration().seconds();
    if (length > 0) pruneRangSlider_->setProgress(static_cast<float>(now / length));
    const kestrel::model::MusicInfo* info = selectedInfo();
    // Checked every 100 ms during play: a part from 12 s lasting 6 s is stopped at the first tick
    // past 18 s, so it can sound about a tenth of a second longer.
    if (playingPrune_ && info && now > double(info->pruneStart) + info->pruneDuration) stopAudio();
}

// To be called before the video preview starts. It silences the music preview so the two do not
// overlap, then hands over the current list, including edits that did not renew the preview
// themselves.
void MusicPanel::videoWillPlay() {
    if (isaudioplaying_) stopAudio();
    addDubbingWithPlayer();
}

void MusicPanel::addDubbingWithPlayer() { applyPreview(kestrel::session::kPreviewMusic); }

// With previewApplier_ set, that function gets the part flags and the state below is not built.
// Otherwise the panel supplies its own share, the other fields of EditState keep their defaults,
// and an empty record stands in for absent file data.
void MusicPanel::applyPreview(unsigned parts) {
    if (!player_) return;
    if (previewApplier_) {
        previewApplier_(parts, {});
        return;
    }
    kestrel::session::EditState state;
    state.music = musicList_;
    state.removeOriginalSound = removeOriginalMusic();
    state.originalVolume = originalVolume();
    kestrel::session::applyToPreview(player_, state, fileData_ ? *fileData_ : kestrel::model::SimpleData{}, parts);
}

// Switches the controls that need a music item; some widgets take the opposite sense, hence
// setDisable(!flag).
void MusicPanel::enableMusicEdit(bool flag) {
    musicRangSlider_->setEnable(flag);
    pruneRangSlider_->setDisable(!flag);
    musicItemVolueSlider_->setDisable(!flag);
    for (auto* b : {repeatMusicBtn_, pruneMusicBtn_, playPruneMusicBtn_, pruneMusicLeftBtn_, pruneMusicRightBtn_, fadeInBtn_,
                    fadeOutBtn_, musicItemPlayPauseBtn_, musicItemVolueBtn_, deletedMusicBtn_})
        b->setEnabled(flag);
    for (auto& row : rows_) row.setEnabled(flag);
    // The video's own sound does not depend on the music list, so these two are switched on
    // whatever the flag. The constructor and showEmptyList set the check box again after this
    // call.
    removeOriginalmusicBtn_->setEnabled(true);
    originalVolumeBtn_->setEnabled(true);
}

}  // namespace kestrel::editor
