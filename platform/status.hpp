#pragma once
// The programs' exit statuses. A program's routine returns one of these, or an error number
// of the system that it passes on; the platform hands the low 8 bits to the system.

namespace status {

constexpr int success = 0;      // ZQSET: ZQ.EXE updated; ZQCHECK: no finding; ZQDUMP: exact
constexpr int fatal = 255;      // no size, no memory, no service, a usage error

// ZQSET (PADMODE: 1 when the key table cannot be read or written)
constexpr int cannot_open = 1;  // a file cannot be opened or read, or a marker is missing
constexpr int read_error = 2;   // ZQ.EXE read error
constexpr int declined = 78;    // the user said no
// A write error whose number's low 8 bits would read as another status (EPERM's 1).
constexpr int write_failed = 254;

// ZQCHECK and ZQDUMP
constexpr int findings = 1;        // ZQCHECK: a finding, or a marker missing
constexpr int not_exact = 1;       // ZQDUMP: a zq.cfg written, but ZQSET cannot make the blocks from it
constexpr int unreadable = 2;      // a file cannot be opened or read
constexpr int marker_missing = 3;  // ZQDUMP: a marker is not in the EXE
constexpr int cannot_write = 4;    // ZQDUMP: standard output did not take the text

}  // namespace status
