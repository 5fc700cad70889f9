/*
 * Keeps a play position as a base plus the time since a clock reading, and draws the picture for
 * it on a thread of its own. The control methods change that state under one mutex and wake the
 * thread, which takes the position, unlocks, plans and renders, then locks again to store the
 * result. Since the position comes from the clock, slow drawing skips pictures instead of slowing
 * playback.
 */
#include "engine/editing/preview_player.h"

#include "engine/editing/composition_plan.h"
#include "engine/editing/filter_stage.h"
#include "engine/editing/preview_surface.h"

#include <algorithm>
#include <utility>

namespace kestrel::editing {

void previewCanvasSize(const VirtualVideo& video, int* width, int* height) {
    int w = video.width > 0 ? video.width : 640;
    int h = video.height > 0 ? video.height : 360;
    // The frame is only ever made smaller, on one side, and both sides end even: 640x360 at ratio
    // 3 gives a height of 213, then 212.
    if (video.display_ratio > 0) {
        if (double(w) / h > video.display_ratio) w = std::max(2, static_cast<int>(h * video.display_ratio));
        else h = std::max(2, static_cast<int>(w / video.display_ratio));
    }
    *width = std::max(2, w & ~1);
    *height = std::max(2, h & ~1);
}

PreviewPlayer::PreviewPlayer(VirtualVideo* video, std::shared_ptr<PreviewSurface> surface)
    : video_(video), surface_(std::move(surface)) {
    thread_ = std::thread([this] { loop(); });
}

// Must run on another thread than the preview's, which cannot join itself.
PreviewPlayer::~PreviewPlayer() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// The caller holds mutex_.
int64_t PreviewPlayer::positionLocked() const {
    if (!playing_) return base_us_;
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - base_clock_);
    return base_us_ + elapsed.count();
}

void PreviewPlayer::playFromStart() {
    std::lock_guard lock(mutex_);
    base_us_ = 0;
    base_clock_ = std::chrono::steady_clock::now();
    playing_ = true;
    redraw_ = true;
    wake_.notify_all();
}

void PreviewPlayer::pause() {
    std::lock_guard lock(mutex_);
    // Taken while playing_ is still true; afterwards the elapsed time would no longer be counted.
    base_us_ = positionLocked();
    playing_ = false;
    redraw_ = true;
    wake_.notify_all();
}

void PreviewPlayer::resume() {
    std::lock_guard lock(mutex_);
    // Restarting the clock during play would lose the time since base_us_: 3 s after a start at 2
    // s, the position would fall from 5 s to 2 s.
    if (playing_) return;
    base_clock_ = std::chrono::steady_clock::now();
    playing_ = true;
    redraw_ = true;
    wake_.notify_all();
}

void PreviewPlayer::stop() {
    std::lock_guard lock(mutex_);
    base_us_ = positionLocked();
    playing_ = false;
    wake_.notify_all();
}

void PreviewPlayer::seek(int64_t position_us) {
    std::lock_guard lock(mutex_);
    base_us_ = std::max<int64_t>(0, position_us);
    base_clock_ = std::chrono::steady_clock::now();
    redraw_ = true;
    wake_.notify_all();
}

void PreviewPlayer::refresh() {
    std::lock_guard lock(mutex_);
    redraw_ = true;
    wake_.notify_all();
}

int64_t PreviewPlayer::positionUs() {
    std::lock_guard lock(mutex_);
    return positionLocked();
}

void PreviewPlayer::setFinishCallback(RDVEPlayFinishCallback callback, void* context) {
    std::lock_guard lock(mutex_);
    callback_ = callback;
    context_ = context;
}

Canvas PreviewPlayer::lastPicture() {
    std::lock_guard lock(mutex_);
    return last_;
}

void PreviewPlayer::loop() {
    // The picture before the last one shown: its buffer is drawn into again, so that playing
    // does not take (and zero) a new picture-sized block for every frame.
    std::vector<uint8_t> spare_bgra;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || playing_ || redraw_; });
        if (quit_) return;
        // Cleared before drawing, so a request that arrives while the lock is open causes another
        // pass.
        redraw_ = false;
        int64_t t_us = positionLocked();
        lock.unlock();

        CompositionPlan plan;
        {
            // The composition is locked only while the plan is made, and mutex_ is not held then,
            // so neither lock waits on the other here.
            std::lock_guard composition(compositionMutex());
            int w = 0, h = 0;
            previewCanvasSize(*video_, &w, &h);
            plan = makePlan(*video_, w, h);
        }
        bool finished = false;
        int64_t shown_us = t_us;
        if (t_us >= plan.total_us) {
            // The end itself lies past the last picture, so the last microsecond is shown; an
            // empty composition gives 0.
            shown_us = std::max<int64_t>(0, plan.total_us - 1);
            finished = true;
        }
        Canvas canvas;
        canvas.bgra = std::move(spare_bgra);
        canvas.for_preview = true;
        compositor_.render(plan, shown_us, &canvas);
        compositor_.prune(plan);
        // Alternating views show one after the other at twice the frame rate.
        int view = static_cast<int>((shown_us * 2 * plan.fps / 1000000.0)) % filteredPicturesPerFrame(plan);
        applyFilterStage(plan, shown_us, view, &canvas);
        if (surface_) surface_->present(canvas);

        lock.lock();
        // canvas now holds the picture shown before, whose buffer becomes the spare, while last_
        // keeps the new one.
        std::swap(last_, canvas);
        spare_bgra = std::move(canvas.bgra);
        if (finished && playing_) {
            // Played to the end: hold there and tell the owner, on this thread.
            base_us_ = plan.total_us;
            playing_ = false;
            RDVEPlayFinishCallback callback = callback_;
            void* context = context_;
            if (callback) {
                // Called unlocked so that the callback can use the player's own methods, which
                // take this mutex.
                lock.unlock();
                callback(context);
                lock.lock();
            }
            continue;
        }
        if (playing_) {
            // At 25 fps this waits up to 40000 us; the floor of 1 fps avoids a division by zero.
            auto frame = std::chrono::microseconds(static_cast<int64_t>(1e6 / std::max(1.0, plan.fps)));
            wake_.wait_for(lock, frame, [this] { return quit_ || redraw_ || !playing_; });
        }
    }
}

}  // namespace kestrel::editing
