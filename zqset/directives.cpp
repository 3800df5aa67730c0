#include "zqset/directives.hpp"

namespace zqset {

void apply_directive(AttrBlock&, const LineBuf&) {}

}  // namespace zqset
