// The ZQSET case table on DOS: ZQSET.COM in DOSBox and the host program on each case, their
// output, exit status and resulting ZQ.EXE compared byte for byte, and held to the table.
#include <gtest/gtest.h>

#include <map>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// Files past 64 KiB, with markers and blocks across the boundaries where the DOS image
// changes segment windows.
std::vector<ZqsetCase> far_cases() {
    using M = Marker;
    const std::string updating = texts::updating;
    const std::vector<std::pair<size_t, std::string>> one_line = {{336, std::string("\x01\x00", 2)}};
    return {
        {"dos_markers_across_64k", "UP\nfar\n",
         ExeSpec{140000, {{M::attr, 65530}, {M::user, 131072 - 12}}}, "y", 0, updating, one_line, {"far"}},
        {"dos_exactly_64k", "", ExeSpec{65536, {{M::attr, 0}, {M::user, 65536 - 1260}}}, "y", 0, updating},
        {"dos_user_first_far_out", "UP\nx\n",
         ExeSpec{300000, {{M::user, 98303}, {M::attr, 262143}, {M::attr, 299999}}}, "y", 0, updating,
         one_line, {"x"}},
        {"dos_only_marker_past_64k", "", ExeSpec{100000, {{M::attr, 70000}}}, "y", 1,
         updating + texts::user_missing},
    };
}

std::vector<ZqsetCase> dos_cases() {
    std::vector<ZqsetCase> v;
    for (const ZqsetCase& c : zqset_cases())
        if (c.on_dos) v.push_back(c);
    for (const ZqsetCase& c : far_cases()) v.push_back(c);
    return v;
}

// Only DOS runs out of memory for the image: 700,000 bytes are more than 640 KiB hold.
const ZqsetCase too_big = {"dos_image_larger_than_memory", "", ExeSpec{700000, {{Marker::attr, 10}, {Marker::user, 699000}}},
                           "y", 255, texts::updating + texts::memory_error};

const std::string skip_reason = dos::unavailable({"ZQSET.COM", "KEYS.COM"});

// The answer from the keyboard through fn 07h: the cases whose keys hold an answer (a
// console has no end of input) and that fit the keyboard buffer.
bool has_answer(const std::string& keys) {
    return keys.find_first_of(std::string("yYnN\r\x1b")) != std::string::npos;
}
std::vector<ZqsetCase> console_cases() {
    std::vector<ZqsetCase> v;
    for (const ZqsetCase& c : zqset_cases())
        if (c.on_dos && has_answer(c.keys) && dos::keys_command(c.keys)) v.push_back(c);
    return v;
}

// All cases run once, in parallel sessions; each test then looks at its own.
const std::map<std::string, dos::Result>& dos_results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> results = [] {
        std::vector<ZqsetCase> cases = dos_cases();
        cases.push_back(too_big);
        dos::NamedCases runs;
        for (const ZqsetCase& c : cases)
            runs.push_back({c.name, {"ZQSET.COM", "", c.keys, [c](const std::string& dir) { make_case_files(c, dir); }}});
        for (const ZqsetCase& c : console_cases())
            runs.push_back({c.name + "/console",
                            {"ZQSET.COM", "", "", [c](const std::string& dir) { make_case_files(c, dir); }, true,
                             *dos::keys_command(c.keys)}});
        return dos::run_named(runs, root.dir());
    }();
    return results;
}

class ZqsetOnDos : public testing::TestWithParam<ZqsetCase> {};

TEST_P(ZqsetOnDos, SameAsHost) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ZqsetCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;

    Scratch s;
    make_case_files(c, s.dir());
    const std::string cfg_before = c.cfg ? s.read("zq.cfg") : "";
    const Result h = zqtest::run({.program = bin("zqset"), .dir = s.dir(), .input = c.keys});
    ASSERT_FALSE(h.timed_out);

    EXPECT_EQ(d.status, h.status);
    EXPECT_EQ(d.status, c.status);
    EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out);
    EXPECT_EQ(d.out, texts::crlf(texts::zqset_banner + c.after_banner));
    if (c.cfg) {
        EXPECT_EQ(read_file(d.dir + "/zq.cfg"), cfg_before) << "zq.cfg is only read";
    }
    if (!c.exe || c.exe->kind != ExeKind::file) return;
    const std::string on_dos = read_file(d.dir + "/" + c.exe->name);
    const std::string on_host = s.read(c.exe->name);
    EXPECT_TRUE(on_dos == on_host) << first_difference(on_dos, on_host);
    const std::string expected = c.status == 0 ? expected_exe(c) : case_exe(*c.exe);
    EXPECT_TRUE(on_dos == expected) << first_difference(on_dos, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ZqsetOnDos, testing::ValuesIn(dos_cases()),
                         [](const auto& info) { return info.param.name; });

class ZqsetOnDosConsole : public testing::TestWithParam<ZqsetCase> {};

TEST_P(ZqsetOnDosConsole, AsTabled) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ZqsetCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name + "/console");
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, texts::crlf(texts::zqset_banner + c.after_banner));
    if (!c.exe || c.exe->kind != ExeKind::file) return;
    const std::string after = read_file(d.dir + "/" + c.exe->name);
    const std::string expected = c.status == 0 ? expected_exe(c) : case_exe(*c.exe);
    EXPECT_TRUE(after == expected) << first_difference(after, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ZqsetOnDosConsole, testing::ValuesIn(console_cases()),
                         [](const auto& info) { return info.param.name; });

// The load stage ends the program at once: the message still reaches the redirected output.
TEST(ZqsetDosOnly, ImageLargerThanMemory) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = dos_results().at(too_big.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    EXPECT_EQ(d.status, too_big.status);
    EXPECT_EQ(d.out, texts::crlf(texts::zqset_banner + too_big.after_banner));
    EXPECT_TRUE(read_file(d.dir + "/ZQ.EXE") == case_exe(*too_big.exe));
}

}  // namespace
