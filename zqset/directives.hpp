#pragma once
// The directives of zq.cfg: a line whose first byte names a directive group.
#include "zqset/blocks.hpp"
#include "zqset/config.hpp"

namespace zqset {

// Applies one directive line to the attribute block, or ignores it silently.
void apply_directive(AttrBlock& attr, const LineBuf& line);

}  // namespace zqset
