// The programs at a Windows console, driven from the console's own side: each runs on the
// console this test was started on (Wine makes one of the terminal that at-console gives it),
// keys are typed into the console's input buffer with WriteConsoleInputW, as a keyboard and
// an input method put them there, and what the program wrote is read back from the screen.
// Checked: raw keys (Ctrl-C and Ctrl-Z as keys), the PC-98 keys that arrows and function
// keys stand for under the key table, ZQSET's question, the console's mode as it was found,
// its code page untouched, and Japanese shown as Japanese.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/wide.hpp"

namespace {

using namespace zqtest;

struct Console {
    HANDLE in, out;
    DWORD cooked;  // the input mode that every run starts from: as Wine made the console
};

const Console& console() {
    static const Console c = [] {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        Console made{CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, share, &sa, OPEN_EXISTING, 0, nullptr),
                     CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, share, &sa, OPEN_EXISTING, 0, nullptr), 0};
        GetConsoleMode(made.in, &made.cooked);
        return made;
    }();
    return c;
}

DWORD input_mode() {
    DWORD m = 0;
    GetConsoleMode(console().in, &m);
    return m;
}

void clear_screen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(console().out, &info);
    DWORD n;
    FillConsoleOutputCharacterW(console().out, L' ', static_cast<DWORD>(info.dwSize.X) * info.dwSize.Y, {0, 0}, &n);
    SetConsoleCursorPosition(console().out, {0, 0});
}

// The screen's lines up to the cursor's, in UTF-8, without the blanks at their ends.
std::string screen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    GetConsoleScreenBufferInfo(console().out, &info);
    std::string text;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        std::wstring line(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(console().out, line.data(), static_cast<DWORD>(line.size()), {0, y}, &got);
        line.resize(got);
        while (!line.empty() && line.back() == L' ') line.pop_back();
        if (y < info.dwCursorPosition.Y || !line.empty()) text += narrow(line) + "\n";
    }
    return text;
}

// A key press and its release, as the keyboard driver puts them into the buffer.
struct Key {
    WORD vk;
    wchar_t ch;
    DWORD ctrl = 0;
    WORD repeat = 1;
};

// The keys' events go into the buffer in one call, as type-ahead that is there at once.
void type(const std::vector<Key>& keys) {
    std::vector<INPUT_RECORD> r(2 * keys.size());
    for (size_t i = 0; i < r.size(); ++i) {
        const Key& k = keys[i / 2];
        r[i].EventType = KEY_EVENT;
        KEY_EVENT_RECORD& e = r[i].Event.KeyEvent;
        e.bKeyDown = i % 2 == 0;
        e.wRepeatCount = k.repeat;
        e.wVirtualKeyCode = k.vk;
        e.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyW(k.vk, MAPVK_VK_TO_VSC));
        e.uChar.UnicodeChar = k.ch;
        e.dwControlKeyState = k.ctrl;
    }
    DWORD n;
    if (!r.empty()) WriteConsoleInputW(console().in, r.data(), static_cast<DWORD>(r.size()), &n);
}

Key ch(wchar_t c) { return {static_cast<WORD>(c >= L'a' && c <= L'z' ? c - 32 : c), c}; }
Key vk(WORD code, DWORD ctrl = 0) { return {code, 0, ctrl}; }
Key ctrl(char letter) { return {static_cast<WORD>(letter), static_cast<wchar_t>(letter - 'A' + 1), LEFT_CTRL_PRESSED}; }
const Key esc{VK_ESCAPE, 0x1B};

// Each step waits until the screen holds its text (after the text of the step before),
// then types its keys, or sends the console's Ctrl-C event (Wine sends no Ctrl-Break to a
// process group; the program handles both alike).
struct Step {
    std::string wait_for;
    std::vector<Key> keys;
    bool ctrl_c_event = false;
};

struct ConsoleRun {
    std::string program;
    std::vector<std::string> args;
    std::string dir;
    std::vector<std::pair<std::wstring, std::wstring>> env;
    std::vector<Step> steps;
    bool raw = true;  // steps start once the program has put the console into raw mode
    std::vector<Key> typed_ahead = {};  // in the buffer before the program starts
};

struct ConsoleResult {
    DWORD code = 0;
    bool ended = false;
    bool steps_done = false;
    std::string screen;
    DWORD mode_before = 0, mode_after = 0;
    UINT output_cp_before = 0, output_cp_after = 0;
    DWORD keys_before = 0, keys_left = 0;  // input events in the buffer before and after the run
};

ConsoleResult run_at_console(const ConsoleRun& r) {
    ConsoleResult res;
    FlushConsoleInputBuffer(console().in);
    clear_screen();
    SetConsoleMode(console().in, console().cooked);
    type(r.typed_ahead);
    GetNumberOfConsoleInputEvents(console().in, &res.keys_before);
    res.mode_before = input_mode();
    res.output_cp_before = GetConsoleOutputCP();
    for (const auto& [name, value] : r.env) SetEnvironmentVariableW(name.c_str(), value.c_str());
    std::wstring line = L"\"" + wide(r.program) + L"\"";
    for (const std::string& a : r.args) line += L" " + wide(a);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = console().in;
    si.hStdOutput = console().out;
    si.hStdError = console().out;
    PROCESS_INFORMATION pi{};
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, wide(r.dir).c_str(), &si, &pi);
    for (const auto& [name, value] : r.env) SetEnvironmentVariableW(name.c_str(), nullptr);
    if (!started) {
        res.screen = "CreateProcessW failed: " + std::to_string(GetLastError());
        return res;
    }
    const DWORD deadline = GetTickCount() + 15000;
    const auto running = [&] {
        return WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT && GetTickCount() < deadline;
    };
    while (r.raw && running() && (input_mode() & ENABLE_LINE_INPUT)) Sleep(10);
    size_t step = 0, searched_from = 0;
    while (step < r.steps.size() && running()) {
        const size_t at = screen().find(r.steps[step].wait_for, searched_from);
        if (at == std::string::npos) {
            Sleep(10);
            continue;
        }
        searched_from = at + r.steps[step].wait_for.size();
        if (r.steps[step].ctrl_c_event) {
            SetConsoleCtrlHandler(nullptr, TRUE);  // this process lets it pass; the child has its own
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        }
        type(r.steps[step].keys);
        ++step;
    }
    res.steps_done = step == r.steps.size();
    res.ended =
        WaitForSingleObject(pi.hProcess, deadline > GetTickCount() ? deadline - GetTickCount() : 0) == WAIT_OBJECT_0;
    if (!res.ended) TerminateProcess(pi.hProcess, 255);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &res.code);
    SetConsoleCtrlHandler(nullptr, FALSE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    res.screen = screen();
    res.mode_after = input_mode();
    res.output_cp_after = GetConsoleOutputCP();
    GetNumberOfConsoleInputEvents(console().in, &res.keys_left);
    return res;
}

void expect_console_as_found(const ConsoleResult& r) {
    EXPECT_TRUE(r.mode_before & ENABLE_LINE_INPUT) << "the run starts from a console in line mode";
    EXPECT_EQ(r.mode_after, r.mode_before) << "the console's input mode is put back";
    EXPECT_EQ(r.output_cp_after, r.output_cp_before) << "the console's code page is never changed";
}

const std::string zqcode_banner =
    "ZQSET.EXE key code display utility Ver 1.00\n"
    "zqtools ZQCODE, written by the zqtools authors\n"
    "ZQ.CFG 内に記述するキーコードを表示するためのプログラムです。\n"
    "キーコードを求めるキーを押してください。\n"
    "ESC キー（0x001b）で終了します。\n\n";

std::string code_line(const char* code) { return std::string("key code is '") + code + "'\n"; }

// One key after the other, each once the line of the one before is on the screen, so that
// ESC comes alone.
std::vector<Step> one_by_one(const std::vector<std::pair<Key, const char*>>& keys) {
    std::vector<Step> steps;
    std::string after = "終了します。\n\n";
    for (const auto& [key, code] : keys) {
        steps.push_back({after, {key}});
        after = code_line(code);
    }
    return steps;
}

std::string expected_lines(const std::vector<std::pair<Key, const char*>>& keys, std::vector<const char*> extra = {}) {
    std::string s = zqcode_banner;
    for (const auto& [key, code] : keys) s += code_line(code);
    for (const char* code : extra) s += code_line(code);
    return s;
}

// Ctrl-C and Ctrl-Z are keys; Enter is 0D; the arrows and function keys give what PC-98
// MS-DOS gives for their PC-98 keys; a character from an input method its Shift-JIS code.
TEST(ZqcodeAtTheConsole, RawKeysAndPc98Keys) {
    Scratch s;
    const std::vector<std::pair<Key, const char*>> keys = {
        {ch(L'a'), "0x0061"},        {ctrl('C'), "0x0003"},       {ctrl('Z'), "0x001a"},
        {{VK_RETURN, L'\r'}, "0x000d"}, {vk(VK_UP), "0x000b"},      {vk(VK_LEFT), "0x0008"},
        {vk(VK_HOME), "0x001a"},     {vk(VK_F1), "0xff53"},       {vk(VK_F10), "0xff5a"},
        {vk(VK_DELETE), "0xff44"},   {{0, L'\u3042'}, "0x82a0"},  {{0, L'\uff71'}, "0x00b1"},
        {esc, "0x001b"},
    };
    const ConsoleResult r =
        run_at_console({.program = bin("zqcode"), .dir = s.dir(), .env = {{L"PADMODE_KEYTAB", wide(s.path("none"))}},
                        .steps = one_by_one(keys)});
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.screen, expected_lines(keys));
    expect_console_as_found(r);
}

// PADMODE's table changes what the keys give: ← after "padmode ON" is ESC 01, both bytes
// at once, so ZQCODE shows 0xff01; Page Down is ROLL UP (ESC 02). A key that repeats gives
// its code each time; a character that CP932 lacks gives nothing.
TEST(ZqcodeAtTheConsole, KeyTableAndRepeats) {
    Scratch s;
    s.write("keytab", "0x15 1b 02 00 00 00 00\n0x1a 1b 01 00 00 00 00\n0x0b 41 42 00 00 00 00\n");
    const std::vector<std::pair<Key, const char*>> keys = {
        {vk(VK_LEFT), "0xff01"}, {vk(VK_NEXT), "0xff02"}, {vk(VK_F1, SHIFT_PRESSED), "0x0041"}};
    std::vector<Step> steps = one_by_one(keys);
    steps.push_back({code_line("0x0042"), {{'X', L'x', 0, 3}}});
    steps.push_back({code_line("0x0078") + code_line("0x0078") + code_line("0x0078"), {{0, L'\u00e9'}, ch(L'b')}});
    steps.push_back({code_line("0x0062"), {esc}});
    const ConsoleResult r =
        run_at_console({.program = bin("zqcode"), .dir = s.dir(), .env = {{L"PADMODE_KEYTAB", wide(s.path("keytab"))}},
                        .steps = steps});
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.screen, expected_lines(keys, {"0x0042", "0x0078", "0x0078", "0x0078", "0x0062", "0x001b"}));
    expect_console_as_found(r);
}

// A key table that cannot be read is said so, once, and the keys are PC-98 MS-DOS's.
TEST(ZqcodeAtTheConsole, UnreadableKeyTable) {
    Scratch s;
    const std::vector<std::pair<Key, const char*>> keys = {{vk(VK_LEFT), "0x0008"}, {esc, "0x001b"}};
    const ConsoleResult r = run_at_console({.program = bin("zqcode"),
                                            .dir = s.dir(),
                                            .env = {{L"PADMODE_KEYTAB", wide(s.dir())}},
                                            .steps = one_by_one(keys)});
    EXPECT_EQ(r.code, 0u);
    const std::string said = "zqcode: cannot read the key table " + s.dir() + ": ";
    ASSERT_EQ(r.screen.substr(0, said.size()), said) << r.screen;
    EXPECT_NE(r.screen.find("; using the default keys\n" + expected_lines(keys)), std::string::npos) << r.screen;
    expect_console_as_found(r);
}

const std::string zqset_banner =
    "ZQSET.EXE ZQ Configulation utility Ver 1.10\n"
    "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\n"
    "Written by the zqtools authors\n"
    "カレントディレクトリの zq.exe を更新します。\n"
    "よろしいですか？ ( Y / N )\n";

// Keys that are no answer are passed over, Ctrl-C among them; the keys typed ahead of the
// answer's reading, after it, are not left for the next program.
TEST(ZqsetAtTheConsole, QuestionThenYes) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const ConsoleResult r = run_at_console({.program = bin("zqset"), .dir = s.dir(),
                                            .steps = {{"( Y / N )", {ch(L'x'), ctrl('C'), ch(L'q'), ch(L'y'), ch(L'a'),
                                                                     ch(L'b')}}}});
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.screen, zqset_banner + "\u3000zq.exe を更新中です。\n");
    EXPECT_TRUE(s.read("ZQ.EXE") == expected_exe(patched_case()));
    EXPECT_EQ(r.keys_left, 0u) << "the keys after the answer are discarded";
    expect_console_as_found(r);
}

TEST(ZqsetAtTheConsole, EscDeclines) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    const ConsoleResult r = run_at_console({.program = bin("zqset"), .dir = s.dir(), .steps = {{"( Y / N )", {esc}}}});
    EXPECT_EQ(r.code, 78u);
    EXPECT_EQ(r.screen, zqset_banner);
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
    expect_console_as_found(r);
}

// The console's Ctrl-C event (Ctrl-Break's, or Ctrl-C's where it is no key) ends the
// program, and the console's mode comes back all the same.
TEST(ZqsetAtTheConsole, CtrlEventRestoresTheConsole) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    const ConsoleResult r =
        run_at_console({.program = bin("zqset"), .dir = s.dir(), .steps = {{"( Y / N )", {}, true}}});
    EXPECT_TRUE(r.ended);
    EXPECT_EQ(r.code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
    expect_console_as_found(r);
}

// --help reads no key: what was typed ahead stays in the buffer, and the console as it was.
TEST(ZqsetAtTheConsole, HelpReadsNoKey) {
    Scratch s;
    const ConsoleResult r = run_at_console({.program = bin("zqset"), .args = {"--help"}, .dir = s.dir(),
                                            .env = {{L"LC_ALL", L"C"}}, .raw = false, .typed_ahead = {ch(L'y')}});
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.screen.rfind("Usage: zqset", 0), 0u) << r.screen;
    EXPECT_GT(r.keys_before, 0u);
    EXPECT_EQ(r.keys_left, r.keys_before) << "the key typed ahead, unread";
    expect_console_as_found(r);
}

// Japanese at the console is Japanese, whatever the console's code page, which stays.
TEST(ZqcheckAtTheConsole, JapaneseShownAsJapanese) {
    Scratch s;
    s.write("zq.cfg", "SA 9\nSA 14\n");
    const ConsoleResult r =
        run_at_console({.program = bin("zqcheck"), .dir = s.dir(), .env = {{L"LANG", L"ja_JP"}}, .raw = false});
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.screen, "zq.cfg:1: replaced: SA は 2 行目で設定し直されます\n"
                        "zq.cfg: 2 行、指示 2、ユーザプログラム行 0、指摘 1\n");
    expect_console_as_found(r);
}

}  // namespace
