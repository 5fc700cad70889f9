/*
 * Judges whether an output shows a source's fields one by one and in order, using a FrameMapping
 * whose source frames are fields. fieldsOf gives the source in that form, and the two assertions
 * then read the finished mapping: one checks the output's order and span, the other that
 * neighbouring source fields can be told apart at all.
 */
#include "tests/support/oracle/field_map.h"

#include "tests/support/oracle/field_check.h"

#include <sstream>
#include <vector>

namespace kestrel::test {
namespace {

std::string listed(const FrameMapping& mapping) {
    std::ostringstream s;
    for (size_t i = 0; i < mapping.frames.size(); ++i) s << (i ? " " : "") << mapping.frames[i].source_frame;
    return s.str();
}

}  // namespace

FrameSource fieldsOf(const std::string& path, const std::string& filter) {
    FrameSource fields = fieldsAsShown(path);
    // Runs after the split, so the added filter works on single fields.
    if (!filter.empty()) fields.filter += "," + filter;
    return fields;
}

::testing::AssertionResult showsFieldsInOrder(const FrameMapping& mapping, int fields, bool every) {
    if (!mapping.error.empty()) return ::testing::AssertionFailure() << mapping.error;
    const std::vector<MappedFrame>& shown = mapping.frames;
    for (size_t i = 0; i < shown.size(); ++i) {
        // A negative number marks a picture that matched no field.
        if (shown[i].source_frame < 0)
            return ::testing::AssertionFailure() << "picture " << i << " shows no field: " << listed(mapping);
        // Strictly rising, so a field shown twice fails just like one out of order; skipped fields
        // pass here.
        if (i > 0 && shown[i].source_frame <= shown[i - 1].source_frame)
            return ::testing::AssertionFailure() << "picture " << i << " shows field " << shown[i].source_frame << " after field "
                                                 << shown[i - 1].source_frame << ": " << listed(mapping);
    }
    // A field's worth at either end: the deinterlacer's last picture, a speed's rounding.
    if (shown.empty() || shown.front().source_frame > 1 || shown.back().source_frame < fields - 3)
        return ::testing::AssertionFailure() << "fields 0-" << fields - 1 << " not spanned: " << listed(mapping);
    // With 50 fields the span check wants a start at 0 or 1 and an end at 47 or later; every also
    // asks for at least 48 pictures, which limits the gaps between.
    if (every && int(shown.size()) < fields - 2)
        return ::testing::AssertionFailure() << shown.size() << " of " << fields << " fields shown: " << listed(mapping);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult fieldsAreMomentsOfTheirOwn(const FrameMapping& mapping) {
    if (!mapping.error.empty()) return ::testing::AssertionFailure() << mapping.error;
    // Stops one short of the end, as the last field has no successor.
    for (int field = 0; field + 1 < mapping.source_frames; ++field)
        if (mapping.samePicture(field, field + 1))
            return ::testing::AssertionFailure() << "source fields " << field << " and " << field + 1 << " show one moment";
    return ::testing::AssertionSuccess();
}

}  // namespace kestrel::test
