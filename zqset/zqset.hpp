#pragma once
// ZQSET: the banner, the question, then the four stages in their order.

namespace zqset {

int run(int argc, char** argv);

}  // namespace zqset
