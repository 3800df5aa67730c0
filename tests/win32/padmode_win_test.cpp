// padmode.exe and its key table on Windows: %LOCALAPPDATA%\zq\keytab unless PADMODE_KEYTAB
// names one, the host's format, other lines kept, names that are no table refused, the
// table replaced whole under the lock file, nothing temporary left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "tests/e2e/padmode_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/windows.hpp"

namespace {

using namespace zqtest;
namespace fs = std::filesystem;

std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

TEST(PadmodeTable, OnOffAndAgain) {
    Scratch s;
    for (const auto& [word, table] : {std::pair{"ON", &on_table}, {"on", &on_table}, {"OFF", &off_table},
                                      {"off", &off_table}, {"ON", &on_table}}) {
        const Result r = padmode_at(s, {word});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(s.read("keytab"), *table) << word;
    }
    EXPECT_EQ(names_in(s.dir()), (std::set<std::string>{"keytab", "keytab.lock"})) << "no temporary file stays";
}

// Without PADMODE_KEYTAB, the table goes into the user's local application data, whose zq
// folder is made.
TEST(PadmodeTable, LocalAppData) {
    Scratch s;
    const Result r = padmode({"OFF"}, {"LOCALAPPDATA=" + s.dir()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("zq/keytab"), off_table);
    const Result none = padmode({"OFF"}, {});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "padmode: no place for the key table: set PADMODE_KEYTAB or LOCALAPPDATA\r\n");
}

// What is not a table is an error, left as it is, and no key changes.
TEST(PadmodeTable, NamesThatAreNoTable) {
    Scratch s;
    fs::create_directory(s.path("dir"));
    s.write("big", std::string((1 << 20) + 1, '#'));
    const struct {
        std::string path, reason;
    } cases[] = {{s.path("dir"), system_words(336)},
                 {"NUL", "not a regular file"},
                 {s.path("big"), "larger than 1 MiB"},
                 {s.path("missing\\keytab"), system_words(ERROR_PATH_NOT_FOUND)}};
    for (const auto& c : cases) {
        const Result r = padmode({"ON"}, {"PADMODE_KEYTAB=" + c.path});
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_NE(r.err.find("padmode: cannot "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the key table " + c.path + ": " + c.reason + "\r\n"), std::string::npos) << r.err;
    }
    EXPECT_EQ(s.read("big").size(), (1u << 20) + 1);
}

// A read-only table stays as it is: Windows does not replace it.
TEST(PadmodeTable, ReadOnlyTableIsKept) {
    Scratch s;
    s.write("keytab", on_table);
    fs::permissions(s.path("keytab"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const Result r = padmode_at(s, {"OFF"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("padmode: cannot write the key table " + s.path("keytab") + ": ", 0), 0u) << r.err;
    EXPECT_EQ(s.read("keytab"), on_table);
    EXPECT_EQ(names_in(s.dir()), (std::set<std::string>{"keytab", "keytab.lock"})) << "no temporary file stays";
}

// Runs at once take turns: the table always holds all three keys of one of them.
TEST(PadmodeTable, RunsAtOnceTakeTurns) {
    Scratch s;
    s.write("keytab", "# kept\n");
    std::vector<std::thread> runs;
    std::vector<int> statuses(8, -1);
    for (int i = 0; i < 8; ++i)
        runs.emplace_back([&, i] { statuses[i] = padmode_at(s, {i % 2 ? "ON" : "OFF"}).status; });
    for (auto& t : runs) t.join();
    for (int st : statuses) EXPECT_EQ(st, 0);
    const std::string table = s.read("keytab");
    EXPECT_TRUE(table == on_table + "# kept\n" || table == off_table + "# kept\n") << table;
    EXPECT_EQ(names_in(s.dir()), (std::set<std::string>{"keytab", "keytab.lock"}));
}

}  // namespace
