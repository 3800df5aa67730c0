#pragma once
// ZQCHECK end-to-end cases, one table for both platforms: each zq.cfg gives exactly the
// findings listed (line and kind, in order), some of them word for word; with a ZQ.EXE the
// part after the summary is given whole. The DOS tests run the same cases on both platforms
// and compare them.
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace zqtest {

struct Seen {
    unsigned line;
    std::string kind;
    bool operator==(const Seen&) const = default;
};

struct CheckCase {
    std::string name;
    std::optional<std::string> cfg;  // the file zq.cfg; none when empty
    std::vector<Seen> findings;
    int status = 1;
    std::vector<std::string> shows = {};     // lines of standard output, each exactly so
    std::optional<std::string> exe = {};     // the file ZQ.EXE
    std::optional<std::string> exe_part = {};  // standard output after the summary line
    std::vector<std::string> args = {};      // the command line
    std::vector<std::pair<std::string, std::string>> other_files = {};  // name, bytes
    bool on_dos = true;  // false: the case needs what only a host has
};

const std::vector<CheckCase>& zqcheck_cases();

inline void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// A zq.cfg that gives every kind of finding.
std::string all_kinds_cfg();

// The findings in ZQCHECK's output for the configuration file NAME: "NAME:LINE: KIND: ...".
std::vector<Seen> findings_in(const std::string& out, const std::string& name = "zq.cfg");

// ZQ.EXE as ZQSET leaves it with an empty zq.cfg: zero filler, the default blocks at the
// markers.
std::string patched_exe(size_t size, size_t attr_at, size_t user_at);

// Writes the case's files into dir.
void make_check_files(const CheckCase& c, const std::string& dir);

}  // namespace zqtest
