#pragma once
// Which of an interlaced source's fields each picture of an output shows: the source decoded one
// picture a field (each field its own moment), every output picture (or output field) matched to
// the nearest of them. An output that keeps the fields shows each once, in order; one made whole
// one picture a field shows each once too; one that drops a field a frame shows every second one.
#include "tests/support/oracle/frame_mapping.h"

#include <string>

namespace kestrel::test {

// The file's fields one picture each in the order shown (fieldsAsShown), through `filter` after
// (an edit's look, so the output's pictures find theirs).
FrameSource fieldsOf(const std::string& path, const std::string& filter = {});

// Every picture shows a field's moment later than the one before it (none twice, none back), the
// first and last fields spanned; where `every` holds, none of [0, fields) left out.
::testing::AssertionResult showsFieldsInOrder(const FrameMapping& mapping, int fields, bool every);

// Each of the source's fields told from the next (the mapping's source is its fields): a recording
// of real fields, two moments a frame.
::testing::AssertionResult fieldsAreMomentsOfTheirOwn(const FrameMapping& mapping);

}  // namespace kestrel::test
