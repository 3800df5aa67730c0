#pragma once
// ZQDUMP: the settings inside a ZQ.EXE written out as a zq.cfg on standard output.

namespace zqdump {

int run(int argc, char** argv);

}  // namespace zqdump
