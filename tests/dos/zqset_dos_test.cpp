// The ZQSET case table on DOS: ZQSET.COM in DOSBox and the host program on each case, their
// output, exit status and resulting ZQ.EXE compared byte for byte, and held to the table.
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <iostream>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/dos/probe.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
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

const std::string skip_reason = dos::unavailable({"ZQSET.COM", "KEYS.COM", "PROBE.COM", "TIMER.COM"});

// The image search's windows are 32 KiB: a marker at the last position of the first one has
// its other bytes in the next. Zero filler, so that nothing else is a candidate.
const size_t window_end_size = 45000;
const std::vector<Placement> window_end_places = {{Marker::attr, 32767}, {Marker::user, 40000}};
void make_window_end_files(const std::string& dir) {
    write_file(dir + "/zq.cfg", "");
    write_file(dir + "/ZQ.EXE", make_exe(window_end_size, window_end_places, 1, true));
}

// ZQSET under PROBE.COM: the conditions of a real machine that DOSBox does not raise. Every
// case starts from the patched case's files, with BREAK as the probe sets it.
struct ProbeCase {
    std::string name;
    dos::Probe probe;
    int status;
    std::string out;  // all of standard output, LF line ends
    enum class Exe { unchanged, patched, grown, unchecked } exe;  // grown: unchanged but for an "x" at its end
    std::optional<int> critical_answer = std::nullopt;
    std::optional<dos::ProbeReport::Break> ctrl_c = std::nullopt;
    std::vector<std::uint8_t> open_modes = {};  // when not empty
    bool console_keys = false;  // the answer typed at the console, not redirected
    bool nul_input = false;       // standard input from NUL, giving no bytes as on MS-DOS
    bool console_output = false;  // standard output left on the console (the same file entry)
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }

using dos::ProbeAction;
using Break = dos::ProbeReport::Break;
const std::string banner_and_updating = texts::zqset_banner + texts::updating;
constexpr int fail = 3;
// zq.cfg and ZQ.EXE for the load: read, deny write; ZQ.EXE for the store: read-write, deny all.
const std::vector<std::uint8_t> sharing_opens = {0x20, 0x20, 0x12};
const std::vector<std::uint8_t> refused_opens = {0x20, 0x00, 0x20, 0x00, 0x12, 0x02};

using Exe = ProbeCase::Exe;
const std::vector<ProbeCase> probe_cases = {
    {.name = "write_protected_disk", .probe = {ProbeAction::critical_error, 0x40, 1, 0}, .status = 19,
     .out = banner_and_updating + texts::write_error, .exe = Exe::unchanged, .critical_answer = fail,
     .open_modes = sharing_opens},
    // DOSBox has written the blocks before the commit fails.
    {.name = "not_ready_at_commit", .probe = {ProbeAction::critical_error, 0x68, 1, 2}, .status = 21,
     .out = banner_and_updating + texts::write_error, .exe = Exe::unchecked, .critical_answer = fail},
    {.name = "not_ready_at_load_open", .probe = {ProbeAction::critical_error, 0x3D, 2, 2}, .status = 1,
     .out = banner_and_updating + texts::open_error, .exe = Exe::unchanged, .critical_answer = fail},
    {.name = "not_ready_at_store_open", .probe = {ProbeAction::critical_error, 0x3D, 3, 2}, .status = 1,
     .out = banner_and_updating + texts::open_error, .exe = Exe::unchanged, .critical_answer = fail},
    {.name = "ctrl_c_during_write", .probe = {ProbeAction::ctrl_c, 0x40, 1}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched, .ctrl_c = Break::iret},
    {.name = "ctrl_c_at_answer", .probe = {ProbeAction::ctrl_c, 0x07, 1}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched, .ctrl_c = Break::iret, .console_keys = true},
    {.name = "break_off_before", .probe = {ProbeAction::none, 0x40, 1, 0, false}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched},
    {.name = "console_mode_kept", .probe = {ProbeAction::none, 0x40, 1}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched, .console_keys = true},
    {.name = "sharing_invalid_access", .probe = {ProbeAction::refuse_sharing, 0, 0, 12}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched, .open_modes = refused_opens},
    {.name = "sharing_invalid_function", .probe = {ProbeAction::refuse_sharing, 0, 0, 1}, .status = 0,
     .out = banner_and_updating, .exe = Exe::patched, .open_modes = refused_opens},
    // MS-DOS's NUL gives no bytes: the end of input, so the question is answered no.
    {.name = "nul_as_input", .probe = {ProbeAction::no_bytes_in}, .status = 78, .out = texts::zqset_banner,
     .exe = Exe::unchanged, .nul_input = true},
    // Another program changed ZQ.EXE after the load: the store writes nothing.
    {.name = "grown_before_the_store", .probe = {ProbeAction::grow_file, 0x3D, 3}, .status = 1,
     .out = banner_and_updating + texts::open_error, .exe = Exe::grown},
    // Keys and output on the console, whose one file entry both handles share: its mode is
    // put back as it was found, not as the second handle saw it meanwhile.
    {.name = "console_mode_kept_with_output_there", .probe = {ProbeAction::none, 0x40, 1}, .status = 0,
     .out = "", .exe = Exe::patched, .console_keys = true, .console_output = true},
    // crt0 stops before the run's settings are made: the caller's stay as they were.
    {.name = "not_enough_memory", .probe = {ProbeAction::little_memory, 10}, .status = 255,
     .out = "Not enough memory\n", .exe = Exe::unchanged},
};

dos::Case probe_run(const ProbeCase& c) {
    dos::Case run = dos::probe_case(c.probe, "ZQSET.COM");
    run.setup = [](const std::string& dir) { make_case_files(patched_case(), dir); };
    if (c.console_keys) {
        run.console_input = true;
        run.before = *dos::keys_command("y");
    } else if (c.nul_input) {
        run.input_device = "NUL";
    } else {
        run.input = "y";
    }
    run.console_output = c.console_output;
    return run;
}

// The store's writes: the patched case (attribute block first) and one whose user program
// marker comes first, far out in a large file.
const std::vector<ZqsetCase>& write_cases() {
    static const std::vector<ZqsetCase> cases = [] {
        std::vector<ZqsetCase> v = {patched_case()};
        for (const ZqsetCase& c : far_cases())
            if (c.name == "dos_user_first_far_out") v.push_back(c);
        return v;
    }();
    return cases;
}

// The timing case: a 200 KiB ZQ.EXE with the markers near its end, ZQSET and a plain read of
// the file, each timed by TIMER.COM in the emulated machine (fixed cycles) three times.
const size_t timing_size = 200 * 1024;
const ZqsetCase timing_case = {"dos_timing", "",
                               ExeSpec{timing_size, {{Marker::attr, timing_size - 4096}, {Marker::user, timing_size - 1300}}},
                               "y", 0, texts::updating};
constexpr int timing_runs = 3;
std::string timing_name(const char* what, int i) { return std::string("timing/") + what + std::to_string(i); }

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
        runs.push_back({"window_end", {"ZQSET.COM", "", "y", make_window_end_files}});
        for (const ProbeCase& c : probe_cases) runs.push_back({"probe/" + c.name, probe_run(c)});
        for (const ZqsetCase& c : write_cases()) {
            dos::Case run = dos::probe_case({dos::ProbeAction::none, 0x40, 1}, "ZQSET.COM");
            run.setup = [c](const std::string& dir) { make_case_files(c, dir); };
            run.input = c.keys;
            runs.push_back({"writes/" + c.name, run});
        }
        const auto timing_files = [](const std::string& dir) { make_case_files(timing_case, dir); };
        for (int i = 0; i < timing_runs; ++i) {
            runs.push_back({timing_name("zqset", i), {"TIMER.COM", "X \\ZQSET.COM", "y", timing_files}});
            runs.push_back({timing_name("read", i), {"TIMER.COM", "R ZQ.EXE", "", timing_files}});
        }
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

// The pair at the last position of a 32 KiB window is found: ZQSET.COM leaves the file as
// the host program does, both blocks written.
TEST(ZqsetDosOnly, PairAtWindowEnd) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = dos_results().at("window_end");
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    Scratch s;
    make_window_end_files(s.dir());
    const Result h = zqtest::run({.program = bin("zqset"), .dir = s.dir(), .input = "y"});
    ASSERT_FALSE(h.timed_out);
    EXPECT_EQ(h.status, 0);
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, texts::crlf(banner_and_updating));
    const std::string on_dos = read_file(d.dir + "/ZQ.EXE");
    EXPECT_TRUE(on_dos == s.read("ZQ.EXE")) << first_difference(on_dos, s.read("ZQ.EXE"));
    std::string expected = make_exe(window_end_size, window_end_places, 1, true);
    expected.replace(32767, attr_block_size, default_attr_block());
    expected.replace(40000, user_block_size, marker_bytes(Marker::user) + std::string(user_block_size - 24, '\0'));
    EXPECT_TRUE(on_dos == expected) << first_difference(on_dos, expected);
}

class ZqsetUnderProbe : public testing::TestWithParam<ProbeCase> {};

// Status, output and file as a user on a real machine would see them; and afterwards BREAK,
// the INT 23h and INT 24h vectors and the console device as they were before.
TEST_P(ZqsetUnderProbe, ReportsAndRestores) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ProbeCase& c = GetParam();
    const dos::Result& d = dos_results().at("probe/" + c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    const std::optional<dos::ProbeReport> r = dos::read_probe(d.dir);
    ASSERT_TRUE(r) << "PROBE.COM left no report; status " << d.status;

    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, texts::crlf(c.out));
    const std::string exe = read_file(d.dir + "/ZQ.EXE");
    if (c.exe == Exe::unchanged) {
        EXPECT_TRUE(exe == case_exe(*patched_case().exe)) << "ZQ.EXE changed";
    } else if (c.exe == Exe::patched) {
        const std::string expected = expected_exe(patched_case());
        EXPECT_TRUE(exe == expected) << first_difference(exe, expected);
    } else if (c.exe == Exe::grown) {
        EXPECT_TRUE(exe == case_exe(*patched_case().exe) + "x") << "ZQ.EXE written after it changed";
    }

    const bool has_call = c.probe.action == ProbeAction::none || c.probe.action == ProbeAction::critical_error ||
                          c.probe.action == ProbeAction::ctrl_c || c.probe.action == ProbeAction::grow_file;
    if (has_call) {
        ASSERT_GE(r->reached, c.probe.nth) << "the chosen call was not made";
        EXPECT_EQ(r->break_during, false) << "BREAK is on while ZQSET runs";
    }
    EXPECT_EQ(r->critical_answer, c.critical_answer);
    if (c.critical_answer) {
        EXPECT_TRUE(r->critical_handler_own) << "DOS's own INT 24h handler was still in place";
        EXPECT_EQ(r->extended_errors, 1u) << "the cause was not asked for once";
    }
    EXPECT_EQ(r->ctrl_c, c.ctrl_c);
    if (c.ctrl_c) {
        EXPECT_TRUE(r->break_handler_own) << "DOS's own INT 23h handler was still in place";
    }
    if (!c.open_modes.empty()) {
        EXPECT_EQ(r->open_modes, c.open_modes);
    }
    EXPECT_EQ(r->break_after, c.probe.break_on) << "BREAK not put back";
    EXPECT_TRUE(r->break_vector_back);
    EXPECT_TRUE(r->critical_vector_back);
    EXPECT_EQ(r->input_info_after & dos::binary_mode, r->input_info_before & dos::binary_mode)
        << "standard input's binary mode changed";
    if (c.console_keys) {
        EXPECT_EQ(r->input_info_before & 0x81, 0x81) << "standard input was not the console";
        EXPECT_TRUE(r->input_info_during & dos::binary_mode) << "the console was not in binary mode";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZqsetUnderProbe, testing::ValuesIn(probe_cases),
                         [](const auto& info) { return info.param.name; });

// Only the two block ranges are written, each where its marker stands, in the order of their
// positions, and then committed.
TEST(ZqsetDosOnly, StoreWritesTheTwoBlocksInPositionOrder) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    ASSERT_EQ(write_cases().size(), 2u);
    for (const ZqsetCase& c : write_cases()) {
        SCOPED_TRACE(c.name);
        const dos::Result& d = dos_results().at("writes/" + c.name);
        ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
        const std::optional<dos::ProbeReport> r = dos::read_probe(d.dir);
        ASSERT_TRUE(r) << "PROBE.COM left no report; status " << d.status;
        ASSERT_EQ(d.status, 0);
        const std::string after = read_file(d.dir + "/ZQ.EXE");
        EXPECT_TRUE(after == expected_exe(c)) << first_difference(after, expected_exe(c));
        const auto first = [&](Marker m) {
            for (const Placement& p : c.exe->places)
                if (p.marker == m) return static_cast<std::uint32_t>(p.at);
            return ~0u;
        };
        std::vector<dos::Write> expected = {{first(Marker::attr), attr_block_size}, {first(Marker::user), user_block_size}};
        if (expected[1].at < expected[0].at) std::swap(expected[0], expected[1]);
        bool committed = false;
        EXPECT_EQ(dos::writes(*r, &committed), expected);
        EXPECT_TRUE(committed) << "no commit after the last write";
    }
}

// A figure, not a verdict: ZQSET's whole run on a 200 KiB ZQ.EXE with the markers near its
// end, against a plain read of the same file, in the emulated machine's time (cycles fixed
// at 100,000 per millisecond). Medians of three runs each.
TEST(ZqsetDosTiming, WholeRunAgainstPlainRead) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    std::vector<double> zqset_ms, read_ms;
    for (int i = 0; i < timing_runs; ++i) {
        for (auto [what, into] : {std::pair{"zqset", &zqset_ms}, std::pair{"read", &read_ms}}) {
            const dos::Result& d = dos_results().at(timing_name(what, i));
            ASSERT_TRUE(d.ran) << "the DOSBox session did not finish " << timing_name(what, i) << "\n" << d.log;
            ASSERT_EQ(d.status, 0) << timing_name(what, i);
            const std::string t = read_file(d.dir + "/TIME.BIN");
            ASSERT_EQ(t.size(), 4u);
            std::uint32_t counts = 0;
            for (int b = 3; b >= 0; --b) counts = counts << 8 | static_cast<std::uint8_t>(t[b]);
            into->push_back(counts / 1193.182);
        }
        const std::string after = read_file(dos_results().at(timing_name("zqset", i)).dir + "/ZQ.EXE");
        EXPECT_TRUE(after == expected_exe(timing_case)) << first_difference(after, expected_exe(timing_case));
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double z = median(zqset_ms), r = median(read_ms);
    std::cout << "ZQSET on a 200 KiB ZQ.EXE, markers near the end: " << z << " ms; a plain read of it: " << r
              << " ms; ratio " << z / r << " (DOSBox, 386, fixed 100,000 cycles)" << std::endl;
    RecordProperty("zqset_ms", std::to_string(z));
    RecordProperty("read_ms", std::to_string(r));
}

}  // namespace
