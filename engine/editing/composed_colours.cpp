/*
 * Opens the video files of a plan, describes each one's best video stream as the renderer will
 * show it, and passes the list to the engine's function of the same name, which settles the
 * export's colours. Layers without a usable video stream add nothing, so the list may be empty.
 */
#include "engine/editing/composed_colours.h"

#include "engine/core/graph/sdr_from_hdr.h"
#include "engine/core/input/media_input.h"

#include <set>

namespace kestrel::editing {

engine::ColourDescription composedColours(const CompositionPlan& plan, int width, int height) {
    std::vector<engine::VideoSourceParams> shown;
    std::set<std::string> seen;
    for (const LayerPlan& layer : plan.layers) {
        // A file cut into several layers is opened and counted once, at its first layer.
        if (!seen.insert(layer.path).second) continue;
        const std::unique_ptr<engine::MediaInput> input = engine::MediaInput::open(layer.path);
        if (!input || input->isStillPicture() || input->bestVideoStream() < 0) continue;
        const AVCodecParameters* stream = input->stream(input->bestVideoStream())->codecpar;
        engine::VideoSourceParams source;
        source.width = stream->width;
        source.height = stream->height;
        source.pixel_format = stream->format;
        engine::takeStreamColours(stream, &source);
        // As the layer renderer shows it: an HDR picture mapped to BT.709 SDR.
        shown.push_back(engine::shownSource(source, engine::VideoSettings{}));
    }
    return engine::composedColours(shown, width, height);
}

}  // namespace kestrel::editing
