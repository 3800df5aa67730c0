#pragma once
// Every byte of the two blocks belongs to one field: the directives' fields, the H product,
// the reserved ranges, the user program count, the markers and the user program slots. A
// field that differs between two pairs of blocks gets one comment line saying how.
#include <cstddef>

#include "settings/blocks.hpp"
#include "zqdump/line.hpp"
#include "zqdump/plan.hpp"

namespace zqdump {

constexpr std::size_t field_count = 1 + directive_count + 1 + 4 + 1 + settings::slot_count;

bool field_differs(std::size_t field, const settings::AttrBlock& attr, const settings::UserBlock& user,
                   const settings::Blocks& other);

// "; SA: ZQ.EXE holds 7, this file gives 1", or for a run of bytes the first that differs.
void put_difference(Line& line, std::size_t field, const settings::AttrBlock& attr,
                    const settings::UserBlock& user, const settings::Blocks& other);

}  // namespace zqdump
