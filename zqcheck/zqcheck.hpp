#pragma once
// ZQCHECK: how ZQSET reads each line of zq.cfg, and what it would change in ZQ.EXE.
//   zqcheck [CONFIG [EXE]]   CONFIG defaults to zq.cfg, EXE to ZQ.EXE

namespace zqcheck {

int run(int argc, char** argv);

}  // namespace zqcheck
