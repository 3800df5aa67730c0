#pragma once
// PROBE.COM (tests/dos/probe.S) runs a DOS program under the conditions that DOSBox does not
// raise itself: a critical error or a Ctrl-C at a chosen INT 21h call, a DOS that refuses
// sharing modes, too little memory. These build its command and read what it recorded.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"

namespace zqtest::dos {

enum class ProbeAction : char {
    none = 'N',
    critical_error = 'E',  // code: 0 write-protected, 2 drive not ready
    ctrl_c = 'C',
    refuse_sharing = 'S',  // code: the error every open with sharing bits gets
    little_memory = 'M',   // function: the KiB of memory the program gets
    no_bytes_in = 'Z',     // reads of standard input give nothing, as MS-DOS's NUL does
    grow_file = 'G',       // the file that the chosen open (3Dh) opens grows by "x" first
};

struct Probe {
    ProbeAction action = ProbeAction::none;
    unsigned function = 0;  // INT 21h function whose nth call is the one; of 3Fh and 40h only
    unsigned nth = 1;       // calls on handles above 4 count
    unsigned code = 0;
    bool break_on = true;   // the BREAK state the program is started with
};

// The probe's command tail for running program (a .COM of the session, with its tail).
inline std::string probe_args(const Probe& p, const std::string& program, const std::string& tail = "") {
    char head[32];
    snprintf(head, sizeof head, "%c %X %X %X %d ", static_cast<char>(p.action), p.function, p.nth, p.code,
             p.break_on ? 1 : 0);
    return head + ("\\" + program) + (tail.empty() ? "" : " " + tail);
}

inline Case probe_case(const Probe& p, const std::string& program, const std::string& tail = "") {
    return Case{.program = "PROBE.COM", .args = probe_args(p, program, tail)};
}

constexpr std::uint8_t binary_mode = 0x20;

// PROBE.BIN.
struct ProbeReport {
    unsigned reached;          // times the chosen call was reached
    std::optional<int> critical_answer;  // INT 24h: 3 Fail, 2 Abort, 1 Retry, 0 Ignore
    bool critical_handler_own;  // the INT 24h handler was the program's, not the probe's
    enum class Break { iret, far_return, abort } ;
    std::optional<Break> ctrl_c;
    bool break_handler_own;
    std::optional<bool> break_during;  // BREAK at the chosen call
    bool break_after;
    bool break_vector_back;    // INT 23h and INT 24h back as the probe had set them
    bool critical_vector_back;
    std::uint8_t input_info_before;  // device information of handle 0 (low byte): for the
    std::uint8_t input_info_during;  // console, binary_mode is the mode a program may change;
    std::uint8_t input_info_after;   // during: at the chosen call
    unsigned extended_errors;  // calls of 59h answered after a failed call
    std::vector<std::uint8_t> open_modes;  // AL of each 3Dh call, the first 8
    struct FileCall {
        std::uint8_t ah, al;
        std::uint16_t cx, dx;
    };
    std::vector<FileCall> file_calls;  // 42h, 40h and 68h on handles above 4, the first 20
};

// The writes among the file calls: where each one went and how many bytes it asked for,
// and whether a commit (68h) came after the last.
struct Write {
    std::uint32_t at, count;
    bool operator==(const Write&) const = default;
};
inline void PrintTo(const Write& w, std::ostream* os) { *os << w.count << " bytes at " << w.at; }
inline std::vector<Write> writes(const ProbeReport& r, bool* committed) {
    std::vector<Write> w;
    std::uint32_t pos = 0;
    *committed = false;
    for (const ProbeReport::FileCall& c : r.file_calls) {
        if (c.ah == 0x42 && c.al == 0) pos = static_cast<std::uint32_t>(c.cx) << 16 | c.dx;
        if (c.ah == 0x40) w.push_back({pos, c.cx}), pos += c.cx, *committed = false;
        if (c.ah == 0x68) *committed = !w.empty();
    }
    return w;
}

inline std::optional<ProbeReport> read_probe(const std::string& dir) {
    const std::string b = read_file(dir + "/PROBE.BIN");
    if (b.size() != 23 + 20 * 6) return std::nullopt;
    const auto u = [&](size_t i) { return static_cast<std::uint8_t>(b[i]); };
    ProbeReport r{};
    r.reached = u(0);
    if (u(1) != 0xFF) r.critical_answer = u(1);
    r.critical_handler_own = u(2) != 0;
    if (u(3) != 0xFF) r.ctrl_c = static_cast<ProbeReport::Break>(u(3));
    r.break_handler_own = u(4) != 0;
    if (u(5) != 0xFF) r.break_during = u(5) != 0;
    r.break_after = u(6) != 0;
    r.break_vector_back = u(7) != 0;
    r.critical_vector_back = u(8) != 0;
    r.input_info_before = u(9);
    r.input_info_during = u(21);
    r.input_info_after = u(10);
    r.extended_errors = u(11);
    for (size_t i = 0; i < u(12) && i < 8; ++i) r.open_modes.push_back(u(13 + i));
    const auto word = [&](size_t i) { return static_cast<std::uint16_t>(u(i) | u(i + 1) << 8); };
    for (size_t i = 0; i < u(22) && i < 20; ++i)
        r.file_calls.push_back({u(23 + 6 * i), u(24 + 6 * i), word(25 + 6 * i), word(27 + 6 * i)});
    return r;
}

}  // namespace zqtest::dos
