#pragma once
// The splitter's run: one source cut into consecutive pieces, one convert per piece, written
// into a run folder as "<base><n>.<ext>". Each piece is the range from the previous one's end
// to its own, and the engine takes a range's pictures by one rule, so no frame is lost or shown
// twice. In size mode
// each piece is a cut whose end is searched until the piece fits its cap. Progress covers the
// whole run; a stopped or failed run keeps the pieces it finished and removes the one it was
// writing (and the run folder when it made it and left it empty).
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "session/export/split/copyable_piece_ends.h"
#include "session/export/split/piece_cap_search.h"
#include "session/jobs/job.h"

namespace kestrel::session {

struct SplitPlan {
    QString sourcePath;
    // Ends of the pieces as fractions of the source's length, ascending; the last is 1.0.
    // Ignored when pieceLimitBytes is set.
    QList<double> endFractions;
    // Size mode: no piece holds more than this many bytes.
    int64_t pieceLimitBytes = 0;
    QString folder;     // the run folder; made when missing
    QString baseName;   // "<source name>-split"
    QString extension;  // of the pieces, without the dot
    // Every piece encoded anew in the source's codecs: no packet of the source is copied.
    bool forceEncode = false;
};

class SplitJob : public Job {
    Q_OBJECT
public:
    explicit SplitJob(SplitPlan plan, QObject* parent = nullptr);

    const SplitPlan& plan() const { return plan_; }
    // Pieces finished so far, in order (a stopped run leaves these).
    const QStringList& pieces() const { return pieces_; }
    // The piece being written (0-based), and how many the run makes (size mode: an estimate).
    int pieceIndex() const { return int(pieces_.size()); }
    int pieceCountEstimate() const;
    // Where each finished piece ends, as a fraction of the source's length (size mode finds
    // these as it writes; the last piece of a finished run ends at 1).
    const QList<double>& pieceEndFractions() const { return pieceEndFractions_; }

    // The localised reasons the run can fail with besides an engine code.
    static QString folderUnusableMessage();
    static QString unreadableSourceMessage();

protected:
    void begin() override;

private:
    void startPiece();
    // Size mode: a piece written again, asked to end at end_us (0: only the cap ends it).
    void startPieceUntil(int64_t sizeModeEnd_us);
    // Size mode: where the next try of the piece from start_us ends.
    int64_t nextTryEndUs(int64_t start_us);
    void pieceEnded(const QString& path, int64_t start_us, int64_t end_us, int32_t result);
    QString nextPiecePath();
    void failWith(int32_t code, const QString& message = QString());

    SplitPlan plan_;
    int64_t sourceEnd_us_ = 0;
    int64_t sliverUs_ = 0;  // less than this after a piece's end goes with the piece
    int64_t sourceBytes_ = 0;
    int64_t nextStart_us_ = 0;
    int fractionIndex_ = 0;
    int nextNumber_ = 1;
    PieceCapSearch capSearch_;
    // Size mode: where pieces end with their last pictures copied, and whether the try being
    // written is the longest one under the cap written again (nothing lies between).
    CopyableEnds copyableEnds_;
    bool settling_ = false;
    bool anyEnd_ = false;  // this piece's tries end anywhere: copyable ends left it far under its cap
    bool madeFolder_ = false;
    QStringList pieces_;
    QList<double> pieceEndFractions_;
};

}  // namespace kestrel::session
