#pragma once
// ZQSET's main routine: the banner, the question and the stages in their order.

namespace zqset {

int run(int argc, char** argv);

// Waits for a key byte, letters raised to upper case; -1 at the end of input.
int read_key();

// 'Y' or 'N', from the keys typed; 'N' as well when the input ends.
int read_answer();

}  // namespace zqset
