#pragma once
// ZQCODE: shows the key code of every key pressed until ESC is pressed on its own.

namespace zqcode {

// ZQCODE's exit status: it ends only when ESC is pressed on its own or the keys end.
namespace status {
constexpr int ended = 0;
}  // namespace status

int run(int argc, char** argv);

}  // namespace zqcode
