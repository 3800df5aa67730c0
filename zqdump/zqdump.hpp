#pragma once
// ZQDUMP: the settings inside a ZQ.EXE written out as a zq.cfg on standard output.

namespace zqdump {

// ZQDUMP's exit statuses.
namespace status {
constexpr int success = 0;         // the text makes the blocks exactly; a stage that succeeds
constexpr int not_exact = 1;       // a text written, but ZQSET cannot make the blocks from it
constexpr int unreadable = 2;      // the EXE cannot be opened or read
constexpr int marker_missing = 3;  // a marker is not in the EXE
constexpr int cannot_write = 4;    // standard output did not take the text
constexpr int usage = 255;         // more than one argument
}  // namespace status

int run(int argc, char** argv);

}  // namespace zqdump
