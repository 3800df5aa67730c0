#pragma once
// What the release tests share: the host's tools, found on the PATH and run as a user runs
// them, and the lists that the build hands in.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run.hpp"

namespace zqtest::release {

// Why a test cannot run: the first tool of the list that is missing, with its Debian
// package; "" when all are there.
std::string missing(const std::vector<std::pair<std::string, std::string>>& tool_and_package);

// Why the Japanese locale's tests cannot run: "" when ja_JP.UTF-8 is installed.
std::string japanese_locale_missing();

// Runs a tool, found on the PATH unless named by its path, in the C locale, with the
// environment's PATH and HOME.
Result run_tool(const std::string& name, const std::vector<std::string>& args, const std::string& dir = ".");

// The programs that this tree builds (zqset, zqcode, ...), as the build lists them.
std::vector<std::string> programs();

// The manual pages that this tree installs, relative to man/: zqset.1, ..., ja/zqset.1.
std::vector<std::string> man_pages();
// Where a page of man/ is installed under share/man: man1/zqset.1, ja/man1/zqset.1.
std::string installed_page(const std::string& page);

std::vector<std::string> split_lines(const std::string& text);  // at LF, the LF dropped

}  // namespace zqtest::release
