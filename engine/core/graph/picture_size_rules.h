#pragma once
// Where a filter has rules about a picture's size, the steps around it that let every size
// through: 1x1 to 4K, odd or even. zscale refuses a subsampled picture (4:2:0, 4:2:2) whose
// width or height is not a multiple of its subsampling, in or out; libswscale takes any size.
// Such a picture goes through zscale at full chroma (the same depth and family, 4:4:4), and
// libswscale alone resamples its chroma on either side. A size that fits the subsampling gets
// no step, so the usual sizes pay nothing.
#include <string>

namespace kestrel::engine {

// Whether a picture of this size can be held in pixel_format as zscale wants it (unknown sizes,
// 0 or below, are taken as not).
bool fitsSubsampling(int width, int height, int pixel_format);

// The same format at full chroma (yuv420p10le -> yuv444p10le); pixel_format itself where it is
// not subsampled.
int fullChromaFormat(int pixel_format);

// Filter text to put before a zscale that gets a picture of this size in pixel_format: the
// picture at full chroma ("format=yuv444p,") where zscale would refuse it, else nothing.
std::string fullChromaBefore(int width, int height, int pixel_format);

// Filter text ending a chain in pixel_format after a zscale, for a picture of this size:
// "format=NAME", by way of full chroma where zscale could not make NAME itself.
std::string formatAfterZscale(int width, int height, int pixel_format);

// The largest size of the pixel format's step (its subsampling) that fits in a box of this
// size: a padded box is never smaller than what is fitted into it.
int roundDownToStep(int size, int pixel_format, bool vertical);

}  // namespace kestrel::engine
