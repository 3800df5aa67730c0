#pragma once
// Each program run once as a user runs it, from the folder that a package put it in: the
// same runs for the Debian package and the portable tarball.
#include <string>

namespace zqtest::release {

// Runs bin_dir/program its way in a scratch directory and checks, with EXPECT_*, what it
// did, and that --version names the release. False when there is no run for that program
// yet.
bool run_as_a_user(const std::string& bin_dir, const std::string& program);

}  // namespace zqtest::release
