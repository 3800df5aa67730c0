// zqdump.exe on the host's round trips: the dump of what zqset.exe made, fed back to
// zqset.exe, gives the same file byte for byte; the unmakeable blocks and the failures, with
// Windows' error numbers.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/redirect.hpp"

namespace {

using namespace zqtest;

Result zqdump(const std::string& dir, std::vector<std::string> args = {}, std::vector<std::string> env = {"LC_ALL=C"}) {
    return run({.program = bin("zqdump"), .args = std::move(args), .dir = dir, .env = std::move(env)});
}

std::string patched(const std::string& cfg, const ExeSpec& exe, const std::string& keys = "y") {
    const std::optional<std::string> file = zqset_patched(cfg, exe, keys);
    EXPECT_TRUE(file) << "zqset failed on\n" << cfg;
    return file.value_or("");
}

void expect_round_trip(const RoundTrip& c) {
    const std::string e1 = patched(c.cfg, c.exe, c.keys);
    Scratch s;
    s.write(c.exe.name, e1);
    const Result d = zqdump(s.dir());
    ASSERT_FALSE(d.timed_out);
    EXPECT_EQ(d.status, 0) << c.name << "\n" << testing::PrintToString(c.cfg) << "\n" << d.out;
    EXPECT_EQ(d.err, "");
    const std::string e2 = patched(d.out, c.exe);
    EXPECT_TRUE(e2 == e1) << c.name << ": " << first_difference(e2, e1);
}

class ZqdumpTable : public testing::TestWithParam<RoundTrip> {};
TEST_P(ZqdumpTable, RoundTrip) { expect_round_trip(GetParam()); }
INSTANTIATE_TEST_SUITE_P(ZqsetCases, ZqdumpTable, testing::ValuesIn(table_round_trips()),
                         [](const auto& info) { return info.param.name; });

// The host's seeded corpus, in chunks that ctest runs side by side.
constexpr size_t corpus_size = 400, chunk = 20;
class ZqdumpCorpus : public testing::TestWithParam<size_t> {};
TEST_P(ZqdumpCorpus, RoundTrip) {
    static const std::vector<RoundTrip> corpus = zqdump_corpus(corpus_size);
    for (size_t i = GetParam(); i < GetParam() + chunk; ++i) expect_round_trip(corpus[i]);
}
INSTANTIATE_TEST_SUITE_P(Seeded, ZqdumpCorpus, testing::Range<size_t>(0, corpus_size, chunk));

class ZqdumpUnmakeable : public testing::TestWithParam<Unmakeable> {};
TEST_P(ZqdumpUnmakeable, NamesTheField) {
    const Unmakeable& u = GetParam();
    Scratch s;
    s.write("ZQ.EXE", with_edits(patched(unmakeable_cfg, unmakeable_exe()), unmakeable_exe(), u));
    const Result d = zqdump(s.dir());
    EXPECT_EQ(d.status, 1) << d.out;
    const std::string intro = "; no zq.cfg gives these fields as ZQ.EXE holds them; this one comes nearest:\r\n";
    const size_t at = d.out.find(intro);
    ASSERT_NE(at, std::string::npos) << d.out;
    const std::string line = d.out.substr(at + intro.size(), u.field.size() + 3);
    EXPECT_TRUE(line == "; " + u.field + ":" || line == "; " + u.field + ",") << line;
}
INSTANTIATE_TEST_SUITE_P(Table, ZqdumpUnmakeable, testing::ValuesIn(unmakeable_cases()),
                         [](const auto& info) { return info.param.name; });

// "zqdump: NAME: reason", the common reasons as on every host, in the user's language.
TEST(ZqdumpFailures, OneLineWithWindowsReason) {
    Scratch s;
    EXPECT_EQ(zqdump(s.dir()).err, "zqdump: ZQ.EXE: No such file or directory\r\n");
    std::filesystem::create_directory(s.path("ZQ.EXE"));
    const Result directory = zqdump(s.dir());
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "zqdump: ZQ.EXE: Is a directory\r\n");
    const Result japanese = zqdump(s.dir(), {"OTHER.EXE"}, {"LANG=ja_JP.UTF-8"});
    EXPECT_EQ(japanese.err, "zqdump: OTHER.EXE: そのようなファイルやディレクトリはありません\r\n");
    s.write("Z.EXE", make_exe(5000, {}));
    const Result markers = zqdump(s.dir(), {"Z.EXE"});
    EXPECT_EQ(markers.status, 3);
    EXPECT_EQ(markers.err, texts::crlf(texts::attr_missing + texts::user_missing));
    EXPECT_EQ(zqdump(s.dir(), {"a", "b"}).status, 255);
}

// The name shown is the one on the disk; the output redirected to a file is the same bytes.
TEST(ZqdumpNames, FoundAsOnDiskAndWrittenToAFile) {
    Scratch s;
    s.write("zq.exe", patched("", unmakeable_exe()));
    const Result piped = zqdump(s.dir());
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("from zq.exe\r\n; attribute block at 1000, user program block at 3000\r\n"),
              std::string::npos) << piped.out;
    const Result filed = run_redirected({.program = bin("zqdump"), .dir = s.dir()}, {.output = s.path("zq.cfg")});
    EXPECT_EQ(filed.status, 0);
    EXPECT_EQ(s.read("zq.cfg"), piped.out);
}

}  // namespace
