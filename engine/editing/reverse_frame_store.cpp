/*
 * Keeps pictures in the order they were appended, first as frame references in memory, then as
 * tightly packed bytes in fixed-size slots of a temporary file. Once one picture has gone to the
 * file, the later ones follow it until clear(), so an index below the memory count means memory
 * and the rest map straight to slots. Loading from the file fills a pooled buffer that the
 * returned frame owns.
 */
#include "engine/editing/reverse_frame_store.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

namespace kestrel::editing {

ReverseFrameStore::~ReverseFrameStore() {
    if (file_) std::fclose(file_);
}

void ReverseFrameStore::clear() {
    memory_.clear();
    used_ = 0;
    // The file and the buffer pool stay for the next use; new pictures overwrite the slots from 0.
    spilled_ = 0;
    if (file_) std::rewind(file_);
}

bool ReverseFrameStore::append(const AVFrame* frame) {
    int bytes = av_image_get_buffer_size(static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, 1);
    if (bytes <= 0) return false;
    // With a 64 MB budget, 1920x1080 YUV 4:2:0 pictures of 3110400 bytes fit 21 times; the 22nd
    // goes to the file.
    if (spilled_ == 0 && used_ + bytes <= budget_) {
        engine::FramePtr copy(av_frame_clone(frame));
        if (!copy) return false;
        memory_.push_back(std::move(copy));
        used_ += bytes;
        return true;
    }
    if (!file_) file_ = std::tmpfile();  // unlinked at once: gone when closed or on a crash
    if (!file_) return false;
    if (spilled_ == 0) {
        // The pool's buffers have one fixed size, so a new picture size needs a new pool.
        if (bytes != frame_bytes_) read_back_.reset();
        width_ = frame->width, height_ = frame->height, format_ = frame->format, frame_bytes_ = bytes;
    } else if (frame->width != width_ || frame->height != height_ || frame->format != format_) {
        return false;
    }
    buffer_.resize(static_cast<size_t>(bytes));
    if (av_image_copy_to_buffer(buffer_.data(), bytes, frame->data, frame->linesize,
                                static_cast<AVPixelFormat>(frame->format), frame->width, frame->height, 1) < 0)
        return false;
    if (std::fseek(file_, static_cast<long>(spilled_) * frame_bytes_, SEEK_SET) != 0) return false;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) return false;
    // Counted only after a full write, so a failed picture is never offered by count().
    ++spilled_;
    return true;
}

bool ReverseFrameStore::load(int index, AVFrame* out) {
    av_frame_unref(out);
    if (index < static_cast<int>(memory_.size())) return av_frame_ref(out, memory_[index].get()) >= 0;
    // With 21 pictures in memory, index 23 is slot 2.
    int slot = index - static_cast<int>(memory_.size());
    if (slot >= spilled_) return false;
    // Read straight into the picture handed on, in the file's own tight layout.
    if (!read_back_) read_back_.reset(av_buffer_pool_init(frame_bytes_ + AV_INPUT_BUFFER_PADDING_SIZE, nullptr));
    if (!read_back_ || !(out->buf[0] = av_buffer_pool_get(read_back_.get()))) return false;
    out->format = format_, out->width = width_, out->height = height_;
    if (av_image_fill_arrays(out->data, out->linesize, out->buf[0]->data, static_cast<AVPixelFormat>(format_), width_,
                             height_, 1) < 0)
        return false;
    if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(slot) * frame_bytes_, SEEK_SET) != 0) return false;
    if (std::fread(out->buf[0]->data, 1, static_cast<size_t>(frame_bytes_), file_) != static_cast<size_t>(frame_bytes_))
        return false;
    return true;
}

}  // namespace kestrel::editing
