#pragma once
// Frame rates handed over as a number (a setter's float or double) turned back into the
// rational a file stores, so 29.97 is written as 30000/1001 and not as a fraction that only
// comes close to it.
extern "C" {
#include <libavutil/rational.h>
}

namespace kestrel::engine {

// 29.97 and its kin (within what a float keeps of them) become their exact NTSC rationals,
// whole rates stay whole, other rates keep six decimals; {0, 1} for no rate.
AVRational frameRateFromDouble(double fps);

}  // namespace kestrel::engine
