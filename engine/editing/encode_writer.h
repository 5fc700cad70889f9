#pragma once
// One output file of the editing engine: encoders for a picture stream and a sound stream,
// BGRA or decoded pictures and float samples in, packets muxed out. Shared by the export and
// the reverse encoder.
#include "engine/core/output/colour_description.h"
#include "engine/core/output/media_output.h"
#include "engine/core/output/output_coding.h"
#include "engine/core/result_code.h"
#include "engine/core/output/stream_encoder.h"
#include "engine/editing/gif_frame_group.h"
#include "engine/editing/jpeg_tables.h"
#include "engine/editing/sliced_converter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrel::editing {

// Lower-case extension without the dot.
std::string extensionOf(const std::string& path);

class EncodeWriter {
public:
    // Writes to write_path; the container follows target_path's extension.
    engine::ResultCode open(const std::string& write_path, const std::string& target_path);
    // gif: the GIF encoder; otherwise H.264 where the container takes it, else its default.
    // threads 0: FFmpeg picks the encoder's thread count. sample_aspect keeps non-square pixels.
    engine::ResultCode addVideo(bool gif, int width, int height, AVRational frame_rate, int64_t bit_rate, int threads,
                                AVRational sample_aspect = AVRational{1, 1});
    // AAC where the container takes it, else its default sound codec; `codec` where it is given
    // and the container takes it.
    engine::ResultCode addAudio(int sample_rate, int channels, int64_t bit_rate, AVCodecID codec = AV_CODEC_ID_NONE);
    // Before addVideo: the pictures coded as decided (output_coding.h): its codec where it names
    // one; coded as the source (its rate control, any size); its fields kept in their order, the
    // encoder coding fields and every picture marked with that order. source_pixel_format: the
    // decoded pictures', which an encoder of the source's codec takes as they are.
    void codeAs(const engine::OutputCoding& coding, int source_pixel_format) {
        coding_ = coding;
        source_pixel_format_ = source_pixel_format;
    }
    // Before addVideo: the colours of the pictures given, which a YUV stream states and RGB
    // pictures are made YUV with: those of pictures composed in RGB (composedColours), or of
    // one source's pictures as shown (shownSource), stated as outputColours says for the
    // encoder's format. Without either, the stream states none.
    void statesColours(const engine::ColourDescription& colours) { composed_colours_ = colours; }
    void statesSourceColours(const engine::VideoSourceParams& shown) { source_colours_ = shown; }
    // Before addVideo: an encoder that holds few pictures, for a render whose memory must stay small.
    void holdFewPictures() { few_pictures_held_ = true; }
    // Before addVideo: pictures coded in the order they are shown (no B-frames), so that the last
    // packet's time and length end the stream where its picture's showing ends.
    void codeInShownOrder() { shown_order_ = true; }
    // Before addVideo: the file is one picture. It keeps its size (picture formats need no even
    // sides) and is written at source_tables when it is a JPEG and they are given, else at a
    // high fixed quality.
    void writesOnePicture(std::optional<JpegTables> source_tables) {
        one_picture_ = true;
        source_tables_ = std::move(source_tables);
    }
    engine::ResultCode begin();
    // After open: whether the container holds the codec, and the picture codec addVideo chooses
    // for a stream that is not a GIF unless codeAs names another.
    bool accepts(AVCodecID codec) const;
    AVCodecID videoCodec() const;

    // Any picture of the stream's size; pts counts frames.
    engine::ResultCode writeVideo(const AVFrame* picture, int64_t frame_index);
    // A picture whose memory is reference-counted and written into by no one again: where the
    // encoder takes it as it is, its planes are passed on without a copy (none of its other
    // properties: a decoder's picture type would steer the encoder).
    engine::ResultCode writeKeptVideo(const AVFrame* picture, int64_t frame_index);
    // Interleaved float samples, any count; cut into the encoder's frames.
    engine::ResultCode writeAudio(const float* samples, int count);
    // Drains, writes the trailer and closes the file.
    engine::ResultCode finish();

    bool hasVideo() const { return video_ != nullptr; }
    // True when pictures of this format and the stream's size go to the encoder as they are.
    bool takesAsIs(AVPixelFormat format, int width, int height) const;
    bool hasAudio() const { return audio_ != nullptr; }
    // True when the picture stream's format holds alpha (a PNG), so transparency can be kept.
    bool keepsAlpha() const;
    // Whether the pictures are coded in YUV (not RGB, not a GIF's palette).
    bool codesYuv() const;
    int sampleRate() const;
    int channels() const;

private:
    engine::ResultCode drain(engine::StreamEncoder& encoder, int stream_index);
    engine::ResultCode sendAudioFrame(int count);
    // GIF pictures wait in a group for the palette made from them; this encodes the group.
    engine::ResultCode flushGifGroup();
    const AVCodec* videoEncoder(bool gif) const;

    std::unique_ptr<engine::MediaOutput> output_;
    std::string target_path_;
    std::unique_ptr<engine::StreamEncoder> video_, audio_;
    int video_index_ = -1, audio_index_ = -1;
    SlicedConverter converter_;
    engine::FramePtr converted_ = engine::makeFrame();
    engine::FramePtr kept_ = engine::makeFrame();  // another's planes, sent without a copy
    std::vector<float> pending_;            // interleaved samples not yet in a frame
    int audio_frame_size_ = 1024;
    int64_t audio_pts_ = 0;
    engine::PacketPtr packet_ = engine::makePacket();
    std::unique_ptr<GifFrameGroup> gif_group_;
    bool few_pictures_held_ = false;
    bool shown_order_ = false;
    bool one_picture_ = false;
    std::optional<JpegTables> source_tables_;
    std::optional<engine::OutputCoding> coding_;
    int source_pixel_format_ = -1;
    std::optional<engine::ColourDescription> composed_colours_;
    std::optional<engine::VideoSourceParams> source_colours_;
    // The colours the stream states for pictures coded in pixel_format; none for a GIF or one picture.
    std::optional<engine::ColourDescription> statedColours(int pixel_format, bool gif) const;
    // Marks a picture with the output's fields and their order (or as a whole picture).
    void markFields(AVFrame* picture) const;
};

}  // namespace kestrel::editing
