// PADMODE as a POSIX user runs it: the key table's permissions and places, its failures, one
// replacement for all three keys. What every host shares is padmode_cases_test's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/padmode_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

TEST(Table, ReplacedWholeWithNothingLeftBeside) {
    Scratch s;
    s.write("keytab", "old\n");
    chmod(s.path("keytab").c_str(), 0640);
    ASSERT_EQ(padmode_at(s, {"ON"}).status, 0);
    EXPECT_EQ(s.read("keytab"), on_table + "old\n");
    struct stat st;
    ASSERT_EQ(stat(s.path("keytab").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    const Result ls = run(zqtest::Run{.program = "/bin/ls", .args = {"-A", s.dir()}});
    EXPECT_EQ(ls.out, "keytab\n");
}

struct PlaceCase {
    const char* name;
    std::vector<std::string> env;  // $S stands for the scratch directory
    const char* table;             // where the table must appear, below it
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class Place : public testing::TestWithParam<PlaceCase> {};

TEST_P(Place, DefaultPlacesWithParentsMade) {
    Scratch s;
    std::vector<std::string> env;
    for (std::string e : GetParam().env) {
        if (const size_t at = e.find("$S"); at != std::string::npos) e.replace(at, 2, s.dir());
        env.push_back(e);
    }
    const Result r = padmode({"ON"}, env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(s.path(GetParam().table)), on_table);
    // Every directory on the way is one that it made, for the user alone.
    const std::string table = GetParam().table;
    for (size_t at = 0; (at = table.find('/', at)) != std::string::npos; ++at) {
        struct stat st;
        ASSERT_EQ(stat(s.path(table.substr(0, at)).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u) << table.substr(0, at);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Place, testing::Values(
    PlaceCase{"Home", {"HOME=$S/home"}, "home/.local/state/zq/keytab"},
    PlaceCase{"StateHome", {"HOME=$S/home", "XDG_STATE_HOME=$S/state"}, "state/zq/keytab"},
    PlaceCase{"RelativeStateHomeIgnored", {"HOME=$S/h", "XDG_STATE_HOME=state"}, "h/.local/state/zq/keytab"},
    PlaceCase{"EmptyKeytabVariableIgnored", {"HOME=$S", "PADMODE_KEYTAB="}, ".local/state/zq/keytab"},
    PlaceCase{"KeytabVariableFirst", {"HOME=$S/home", "XDG_STATE_HOME=$S/state", "PADMODE_KEYTAB=$S/kt"}, "kt"}),
    [](const auto& info) { return info.param.name; });

// A table that cannot be read or written: every key is tried, one line names the file and
// the reason, and the status is 1.
struct FailureCase {
    const char* name;
    const char* table;  // below the scratch directory
    const char* action;
    const char* reason;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class Failure : public testing::TestWithParam<FailureCase> {};

TEST_P(Failure, OneLineOnStderr) {
    Scratch s;
    mkdir(s.path("dir").c_str(), 0755);
    const std::string table = s.path(GetParam().table);
    const Result r = padmode({"ON"}, {"PADMODE_KEYTAB=" + table});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("padmode: cannot ") + GetParam().action + " the key table " + table + ": " +
                         GetParam().reason + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, Failure, testing::Values(
    FailureCase{"DirectoryMissing", "none/keytab", "write", "No such file or directory"},
    FailureCase{"TableIsADirectory", "dir", "read", "Is a directory"}),
    [](const auto& info) { return info.param.name; });

TEST(Failure, NoPlaceForTheTable) {
    const Result r = padmode({"ON"}, {});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "padmode: no place for the key table: set PADMODE_KEYTAB or HOME\r\n");
}

// Run as root, the program runs as nobody here: root may write into any directory.
TEST(Failure, UnwritableDirectory) {
    Scratch s;
    chmod(s.dir().c_str(), 0755);
    mkdir(s.path("ro").c_str(), 0555);
    const std::string table = s.path("ro/keytab");
    zqtest::Run r{.program = bin("padmode"), .args = {"OFF"}, .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + table}};
    if (geteuid() == 0) {
        // A copy, as the build tree may be closed to nobody.
        s.write("padmode", read_file(r.program));
        chmod(s.path("padmode").c_str(), 0755);
        r.args = {"--reuid=65534", "--regid=65534", "--clear-groups", s.path("padmode"), "OFF"};
        r.program = "/usr/bin/setpriv";
    }
    const Result res = run(r);
    chmod(s.path("ro").c_str(), 0755);
    EXPECT_EQ(res.status, 1);
    EXPECT_EQ(res.out, "");
    EXPECT_EQ(res.err, "padmode: cannot write the key table " + table + ": Permission denied\r\n");
    EXPECT_FALSE(s.exists("ro/keytab"));
}

// The three keys go into the table together, in one replacement.
TEST(Table, OneReplacementForAllThreeKeys) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    const std::string trace = s.path("trace");
    const Result r = run(zqtest::Run{.program = "/usr/bin/strace",
                                     .args = {"-f", "-e", "trace=rename", "-o", trace, bin("padmode"), "ON"},
                                     .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + s.path("keytab")}});
    EXPECT_EQ(r.status, 0);
    const std::string log = read_file(trace);
    size_t renames = 0;
    for (size_t at = 0; (at = log.find("rename(", at)) != std::string::npos; ++at) ++renames;
    EXPECT_EQ(renames, 1u) << log;
    EXPECT_EQ(s.read("keytab"), on_table);
}

}  // namespace
