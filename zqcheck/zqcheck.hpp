#pragma once
// ZQCHECK: how ZQSET reads each line of zq.cfg, and what it would change in ZQ.EXE.
//   zqcheck [CONFIG [EXE]]   CONFIG defaults to zq.cfg, EXE to ZQ.EXE

namespace zqcheck {

// ZQCHECK's exit statuses.
namespace status {
constexpr int clean = 0;        // no finding
constexpr int findings = 1;     // findings, or a marker is missing from ZQ.EXE
constexpr int unreadable = 2;   // the configuration file or the EXE cannot be opened or read
constexpr int usage = 255;      // more than two arguments
}  // namespace status

int run(int argc, char** argv);

}  // namespace zqcheck
