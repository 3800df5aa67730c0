#pragma once
// The lines of ZQDUMP's text, one at a time, in file order: comments on where the blocks
// came from, the fields that differ (once the text has been checked), a line for every
// field of the attribute block, and the UP sections.
#include <cstdint>

#include "zqdump/line.hpp"
#include "zqdump/plan.hpp"

namespace zqdump {

enum class Part : std::uint8_t { header, differences, fields, users, end };

struct Cursor {
    Part part;
    std::uint16_t index;  // within the part
};

// The next line into line; false when the text has ended.
bool next_line(const Plan& plan, Cursor& cursor, Line& line);

}  // namespace zqdump
