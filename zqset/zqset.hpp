#pragma once
// ZQSET: the banner, the question, then the four stages in their order.

namespace zqset {

// ZQSET's exit statuses: a stage's result, the first that is not success. A write error that
// is none of these passes on the system's error number, its low 8 bits.
namespace status {
constexpr int success = 0;         // ZQ.EXE updated; a stage that succeeds
constexpr int no_config = 1;       // zq.cfg cannot be opened or read
constexpr int open_error = 1;      // ZQ.EXE cannot be opened (on a host: or is not the file read)
constexpr int marker_missing = 1;  // a block's marker is not in ZQ.EXE
constexpr int read_error = 2;      // ZQ.EXE read error
constexpr int declined = 78;       // the user said no
constexpr int write_failed = 254;  // a write error whose number's low 8 bits read as another status
constexpr int no_size = 255;       // the size of ZQ.EXE cannot be learnt
constexpr int no_memory = 255;     // no memory for ZQ.EXE
}  // namespace status

int run(int argc, char** argv);

}  // namespace zqset
