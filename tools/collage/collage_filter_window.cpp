/*
 * Lets the user pick a colour lookup table for a collage and hands its path and name to a callback
 * on OK. The list starts with the built-in filters and the cached catalogue, and a catalogue
 * fetched from the network later replaces the cached part. A click chooses a table at once when it
 * is on disk; otherwise the table is downloaded, tested and copied into the cache first. Download
 * callbacks find their entry again by id, as the list may have been rebuilt meanwhile. A count of
 * running table downloads decides which arrival is chosen.
 */
#include "tools/collage/collage_filter_window.h"
#include "tools/collage/filter_preview_panel.h"

#include "platform/atomic_write.h"
#include "services/download_manager.h"
#include "services/language.h"
#include "session/edit/collage_composition.h"
#include "widgets/dialogs/dark_look.h"
#include "widgets/tool_window.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace kestrel::tools::collage {

namespace {

using services::localized;

// Copies a finished download into the cache whole or not at all.
bool copyWhole(const QString& from, const QString& to) {
    // The source is read to its end before anything is written, so a read error leaves the cached
    // file as it was.
    QFile in(from);
    if (to.isEmpty() || !in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    return platform::writeFileAtomically(to, bytes);
}

}  // namespace

namespace {

// A filter's cover as it is, also when chosen: the style would tint a selected icon with the
// selection colour, and a cover shows what the filter does to colours.
QIcon coverIcon(const QPixmap& cover) {
    const QPixmap shown = cover.scaled(100, 56, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Selected, QIcon::Active}) icon.addPixmap(shown, mode);
    return icon;
}

}  // namespace

// The spec's own table is the starting choice, so OK without a new pick hands that one back.
// Cancel, or closing the window, calls nothing.
CollageFilterWindow::CollageFilterWindow(const session::CollageSpec& spec, int previewWidth, int previewHeight,
                                         Result result, QWidget* parent)
    : QWidget(parent, Qt::Dialog), chosenTable_(spec.lookupPath), result_(std::move(result)) {
    setObjectName(QStringLiteral("collageFilterWindow"));
    // Closing deletes the window, so it must be created with new, and a plain pointer to it does
    // not outlive the close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Modal to its collage, and a dialog to the window manager: the collage is named its transient
    // parent, so a click on the collage never buries this window behind it.
    setWindowModality(Qt::WindowModal);
    widgets::applyToolWindowLook(this);
    setWindowTitle(localized(QStringLiteral("Collage_FilterTitle")));
    resize(720, 700);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 16);
    previewPanel = new FilterPreviewPanel(spec, previewWidth, previewHeight, this);
    v->addWidget(previewPanel);
    list = new QListWidget(this);
    list->setViewMode(QListView::IconMode);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setIconSize(QSize(100, 56));
    list->setGridSize(QSize(124, 96));
    list->setWordWrap(true);
    list->setStyleSheet(QStringLiteral(
        "QListWidget { background: rgb(26, 30, 37); border: 1px solid rgb(58, 65, 77); border-radius: 3px; color: rgb(205, 214, 221); }"
        "QListWidget::item:selected { background: rgb(44, 50, 61); border: 2px solid rgb(96, 222, 208); color: white; }"));
    // Rows and entries_ run in the same order, so the row serves as the index. The signal comes
    // from clicks only: the selection made in setChosen does not lead back here.
    connect(list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chooseEntry(list->row(item)); });
    v->addWidget(list, 1);
    statusLabel = new QLabel(this);
    statusLabel->setWordWrap(true);
    v->addWidget(statusLabel);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancelBtn = new QPushButton(localized(QStringLiteral("Cancel")), this);
    okBtn = new QPushButton(localized(QStringLiteral("OK")), this);
    buttons->addWidget(cancelBtn);
    buttons->addWidget(okBtn);
    v->addLayout(buttons);
    connect(cancelBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(okBtn, &QPushButton::clicked, this, [this] {
        if (result_ && !chosenTable_.isEmpty()) result_(chosenTable_, chosenName_);
        close();
    });

    entries_ = builtInFilters();
    // The cached catalogue fills the list at once, so earlier filters can be used while the new
    // one loads or when there is no network.
    entries_ += cachedCatalogue();
    showEntries();
    fetchCatalogue();
    widgets::applyTextDirection(this);
}

CollageFilterWindow::~CollageFilterWindow() = default;

// Callbacks keep an id because an index may point to another filter after catalogueArrived. A
// result of -1 means that the filter has left the list.
int CollageFilterWindow::indexOf(const QString& id) const {
    for (int i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return i;
    return -1;
}

void CollageFilterWindow::showEntries() {
    list->clear();
    for (int i = 0; i < entries_.size(); ++i) {
        const FilterEntry& entry = entries_[i];
        QPixmap cover(entry.coverPath);
        if (cover.isNull()) {
            cover = QPixmap(100, 56);
            cover.fill(QColor(34, 39, 48));
        }
        auto* item = new QListWidgetItem(coverIcon(cover),
                                         entry.name, list);
        item->setToolTip(entry.name);
        // Matching by path brings the selection back after a rebuild. It also finds the name of
        // the table the spec came with, which arrives as a path alone.
        if (!entry.tablePath.isEmpty() && entry.tablePath == chosenTable_) {
            item->setSelected(true);
            chosenName_ = entry.name;
        }
        if (!entry.builtIn && entry.coverPath.isEmpty()) fetchCover(entry);
    }
}

void CollageFilterWindow::fetchCatalogue() {
    const QString address = catalogueAddress();
    if (address.isEmpty()) return;
    // While this is set, showCurrentStatus puts the loading text back instead of clearing the
    // label.
    catalogueLoading_ = true;
    statusLabel->setText(localized(QStringLiteral("Collage_FilterLoading")));
    catalogueDownload_ = std::make_unique<services::DownloadManager>();
    catalogueDownload_->setMaximumBytes(kMaximumCatalogueBytes);
    catalogueDownload_->setComplatedBlock([this](const QString& file) { catalogueArrived(file); });
    catalogueDownload_->setFailedBlock([this](const QString& reason) {
        qWarning() << "filter catalogue:" << reason;
        catalogueLoading_ = false;
        statusLabel->setText(offlineMessage());
    });
    catalogueDownload_->download(address);
}

void CollageFilterWindow::catalogueArrived(const QString& file) {
    catalogueLoading_ = false;
    QFile in(file);
    const QByteArray document = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    const QList<FilterEntry> fetched = parseCatalogue(document);
    // A reply without a single filter counts as a failure: it returns before the copy, so the
    // cached catalogue and the list shown stay as they were.
    if (fetched.isEmpty()) {
        statusLabel->setText(offlineMessage());
        return;
    }
    statusLabel->clear();
    // The result is not needed here: the list below is built from the filters already parsed, and
    // the copy serves later windows.
    copyWhole(file, catalogueCachePath());
    entries_ = builtInFilters() + fetched;
    showEntries();
}

void CollageFilterWindow::fetchCover(const FilterEntry& entry) {
    const QString target = cachedCoverPath(entry.coverAddress);
    // A manager stays in downloads_ after it ends, so a rebuild of the list does not ask for the
    // same cover twice.
    if (entry.coverAddress.isEmpty() || target.isEmpty() || downloads_.count(target)) return;
    auto manager = std::make_unique<services::DownloadManager>();
    manager->setMaximumBytes(kMaximumCoverBytes);
    // Copied, because entry refers into entries_, which may be replaced before the cover arrives.
    const QString id = entry.id;
    manager->setComplatedBlock([this, id, target](const QString& file) {
        if (!copyWhole(file, target)) return;
        const int i = indexOf(id);
        if (i < 0) return;
        // Only this item's icon changes; a full showEntries would clear the list and the "…" marks
        // of running downloads.
        entries_[i].coverPath = target;
        if (QListWidgetItem* item = list->item(i)) {
            QPixmap cover(target);
            if (!cover.isNull()) item->setIcon(coverIcon(cover));
        }
    });
    manager->download(entry.coverAddress);
    downloads_[target] = std::move(manager);
}

void CollageFilterWindow::chooseEntry(int index) {
    if (index < 0 || index >= entries_.size()) return;
    if (!entries_[index].tablePath.isEmpty()) {
        setChosen(index);
        return;
    }
    // The choice is made later, in tableArrived, once the table is in the cache.
    downloadTable(index);
}

void CollageFilterWindow::downloadTable(int index) {
    const FilterEntry& entry = entries_[index];
    const QString target = cachedTablePath(entry.tableAddress);
    if (target.isEmpty()) return;
    // Only a running download blocks a new one. After a failure or an unusable table, another
    // click starts again, and the new manager takes the old one's place in the map.
    auto it = downloads_.find(target);
    if (it != downloads_.end() && it->second->isDownloading()) return;  // one download per filter
    auto manager = std::make_unique<services::DownloadManager>();
    manager->setMaximumBytes(kMaximumTableBytes);
    const QString id = entry.id;
    manager->setComplatedBlock([this, id](const QString& file) { tableArrived(id, file); });
    manager->setFailedBlock([this, id](const QString& reason) {
        qWarning() << "filter download:" << reason;
        downloadFailed(id);
    });
    // Balanced by the first line of tableArrived or downloadFailed. A start that reached neither
    // would keep the count above zero, and no later arrival would be chosen.
    ++downloadsRunning_;
    // A message about an earlier choice no longer holds.
    showCurrentStatus();
    if (QListWidgetItem* item = list->item(index)) item->setText(entry.name + QStringLiteral(" …"));
    manager->download(entry.tableAddress);
    downloads_[target] = std::move(manager);
}

void CollageFilterWindow::tableArrived(const QString& id, const QString& file) {
    // Counted down before the lookup, so a download whose filter has left the list is still taken
    // off.
    --downloadsRunning_;
    const int i = indexOf(id);
    if (i < 0) return;
    if (QListWidgetItem* item = list->item(i)) item->setText(entries_[i].name);
    const QString target = cachedTablePath(entries_[i].tableAddress);
    // A table the engine could not apply is never kept: the filter is offered again.
    if (!session::isUsableLookupTable(file) || !copyWhole(file, target)) {
        statusLabel->setText(localized(QStringLiteral("Collage_FilterUnusable")).arg(entries_[i].name));
        return;
    }
    // Stored even if another download is still running, so a later click needs no download. With
    // two running, the first arrival leaves the count at 1 and is only stored; the second brings
    // it to 0 and is chosen.
    entries_[i].tablePath = target;
    // With several downloads running, the last one to finish is chosen.
    if (downloadsRunning_ == 0) setChosen(i);
}

void CollageFilterWindow::downloadFailed(const QString& id) {
    --downloadsRunning_;
    const int i = indexOf(id);
    if (i < 0) return;
    if (QListWidgetItem* item = list->item(i)) item->setText(entries_[i].name);
    // The chosen table and the preview stay as they were, so OK still returns the earlier choice.
    statusLabel->setText(localized(QStringLiteral("Collage_FilterDownloadFailed")).arg(entries_[i].name));
}

// Expects an index in range with its table path filled: chooseEntry tests both, and tableArrived
// fills the path just before the call. The preview changes at once, the collage only through the
// callback on OK.
void CollageFilterWindow::setChosen(int index) {
    chosenTable_ = entries_[index].tablePath;
    chosenName_ = entries_[index].name;
    list->setCurrentRow(index);
    if (QListWidgetItem* item = list->item(index)) item->setSelected(true);
    previewPanel->showTable(chosenTable_);
    showCurrentStatus();
}

// Drops the message of an earlier attempt without losing the loading text, as both use the same
// label.
void CollageFilterWindow::showCurrentStatus() {
    if (catalogueLoading_) statusLabel->setText(localized(QStringLiteral("Collage_FilterLoading")));
    else statusLabel->clear();
}

// Judges by entries_ as they are now: a single catalogue entry is enough for the "kept" text, and
// built-in filters alone give the other.
QString CollageFilterWindow::offlineMessage() const {
    // Filters fetched before stay listed from the cache: the message says what is shown.
    const bool kept = std::any_of(entries_.begin(), entries_.end(), [](const FilterEntry& entry) { return !entry.builtIn; });
    return localized(kept ? QStringLiteral("Collage_FilterOfflineKept") : QStringLiteral("Collage_FilterOffline"));
}

}  // namespace kestrel::tools::collage
