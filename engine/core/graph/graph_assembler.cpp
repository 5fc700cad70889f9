/*
 * Builds a libavfilter graph piece by piece: filters are created and initialised one at a time,
 * hung after existing ones or linked pad to pad, and configured last, once the links are in place.
 * A failure is thrown as GraphError, and filters created before it stay in the graph, which is not
 * freed here.
 */
#include "engine/core/graph/graph_assembler.h"

extern "C" {
#include <libavutil/opt.h>
}
#include <cstdio>

namespace kestrel::engine {

std::string number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Start 1500000 and end 4000000 give gte(t,1.500000)*lt(t,4.000000); the product is 1 only while
// both tests hold.
std::string timeWindowExpression(int64_t start_us, int64_t end_us) {
    std::string expression = "gte(t," + number(start_us / 1e6) + ")";
    if (end_us > 0) expression += "*lt(t," + number(end_us / 1e6) + ")";
    return expression;
}

// One counter serves all filter kinds, so two scale filters in a row become scale_0 and scale_1
// and no instance name repeats within this assembler.
std::string GraphAssembler::uniqueName(const char* filter) {
    return std::string(filter) + "_" + std::to_string(counter_++);
}

AVFilterContext* GraphAssembler::add(const char* filter, const FilterOptions& options) {
    const AVFilter* definition = avfilter_get_by_name(filter);
    if (!definition) throw GraphError(std::string("filter not available: ") + filter);
    AVFilterContext* ctx = avfilter_graph_alloc_filter(graph_, definition, uniqueName(filter).c_str());
    if (!ctx) throw GraphError("out of memory");
    for (const auto& [key, value] : options) {
        // Options go in between allocation and initialisation, because the filter reads them when
        // it is initialised. The child search reaches the options private to the filter as well as
        // the generic ones.
        int rc = av_opt_set(ctx, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
        if (rc < 0) throw GraphError(std::string(filter) + " option " + key + "=" + value + ": " + ffErrorText(rc));
    }
    int rc = avfilter_init_str(ctx, nullptr);
    if (rc < 0) throw GraphError(std::string("cannot set up ") + filter + ": " + ffErrorText(rc));
    return ctx;
}

AVFilterContext* GraphAssembler::chain(AVFilterContext* from, const char* filter, const FilterOptions& options) {
    AVFilterContext* ctx = add(filter, options);
    link(from, 0, ctx, 0);
    return ctx;
}

AVFilterContext* GraphAssembler::chainText(AVFilterContext* from, const std::string& text) {
    // The parsed chain runs from `from` into a pass-through filter that marks its end.
    AVFilterContext* end = add(from->output_pads && avfilter_pad_get_type(from->output_pads, 0) == AVMEDIA_TYPE_AUDIO ? "anull" : "null");
    FilterInOutPtr outputs(avfilter_inout_alloc());
    FilterInOutPtr inputs(avfilter_inout_alloc());
    if (!outputs || !inputs) throw GraphError("out of memory");
    // The lists are named from the existing graph's side: outputs holds the open output that feeds
    // the text's [in], inputs the open input that receives its [out].
    outputs->name = av_strdup("in");
    outputs->filter_ctx = from;
    outputs->pad_idx = 0;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = end;
    inputs->pad_idx = 0;
    // The parser may consume or replace both lists through the pointers, so the owners let go
    // first and whatever remains is freed below, before the error check can throw.
    AVFilterInOut* in_raw = inputs.release();
    AVFilterInOut* out_raw = outputs.release();
    std::string labelled = "[in]" + text + "[out]";
    int rc = avfilter_graph_parse_ptr(graph_, labelled.c_str(), &in_raw, &out_raw, nullptr);
    avfilter_inout_free(&in_raw);
    avfilter_inout_free(&out_raw);
    if (rc < 0) throw GraphError("bad filter chain \"" + text + "\": " + ffErrorText(rc));
    return end;
}

void GraphAssembler::link(AVFilterContext* from, unsigned from_pad, AVFilterContext* to, unsigned to_pad) {
    int rc = avfilter_link(from, from_pad, to, to_pad);
    if (rc < 0) throw GraphError(std::string("cannot link ") + from->name + " to " + to->name);
}

void GraphAssembler::configure() {
    int rc = avfilter_graph_config(graph_, nullptr);
    if (rc < 0) throw GraphError("cannot configure the filter graph: " + ffErrorText(rc));
}

}  // namespace kestrel::engine
