#pragma once
// ZQSET end-to-end cases, one table for both platforms: the host tests check each case's
// expected results, the DOS tests run the same cases on both and compare them.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fixture.hpp"

namespace zqtest {

enum class ExeKind { file, directory };

struct ExeSpec {
    size_t size = 0;
    std::vector<Placement> places;
    std::string name = "ZQ.EXE";
    ExeKind kind = ExeKind::file;
    bool read_only = false;
};

struct ZqsetCase {
    std::string name;
    std::optional<std::string> cfg;  // no zq.cfg when empty
    std::optional<ExeSpec> exe;      // no ZQ.EXE when empty
    std::string keys;                // standard input
    int status;
    std::string after_banner;  // standard output after texts 1 to 5, LF line ends
    // What a successful run writes: edits of the default attribute block, and the texts
    // of user program slots 1 and on (each as stored: text, NUL, anything behind it).
    std::vector<std::pair<size_t, std::string>> attr_edits = {};
    std::vector<std::string> user_slots = {};
    bool on_dos = true;  // false: the case needs what only a host has
};

const std::vector<ZqsetCase>& zqset_cases();

// The case that other tests start from: an empty zq.cfg, a plain ZQ.EXE, answered yes.
const ZqsetCase& patched_case();

inline void PrintTo(const ZqsetCase& c, std::ostream* os) { *os << c.name; }

// The default attribute block, as the file format lists it.
std::string default_attr_block();

// The file a case starts with, and the file a successful run must leave.
std::string case_exe(const ExeSpec& e);
std::string expected_exe(const ZqsetCase& c);

// Writes the case's zq.cfg and ZQ.EXE into dir.
void make_case_files(const ZqsetCase& c, const std::string& dir);

}  // namespace zqtest
