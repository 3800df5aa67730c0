#pragma once
// ZQCODE: shows the key code of every key pressed until ESC is pressed on its own.

namespace zqcode {

int run(int argc, char** argv);

}  // namespace zqcode
