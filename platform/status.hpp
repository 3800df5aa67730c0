#pragma once
// The programs' exit statuses. A program's routine returns one of these, or an error number
// of the system that it passes on; the platform hands the low 8 bits to the system.

namespace status {

constexpr int success = 0;      // ZQSET: ZQ.EXE updated
constexpr int cannot_open = 1;  // a file cannot be opened or read, or a marker is missing
constexpr int read_error = 2;   // ZQSET: ZQ.EXE read error
constexpr int declined = 78;    // ZQSET: the user said no
constexpr int fatal = 255;      // no size, no memory, no service, a usage error
constexpr int findings = 1;     // ZQCHECK: a finding, or a marker missing
constexpr int unreadable = 2;   // ZQCHECK: a file cannot be opened or read

// ZQDUMP
constexpr int not_exact = 1;       // a zq.cfg written, but ZQSET cannot make the blocks from it
constexpr int cannot_read = 2;     // the EXE cannot be opened or read
constexpr int marker_missing = 3;  // a marker is not in the EXE
constexpr int cannot_write = 4;    // standard output did not take the text

}  // namespace status
