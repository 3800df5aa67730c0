/*
 * Builds the input for ZQDUMP's tests: configuration texts paired with synthetic images for round
 * trips, and edits that put bytes into the blocks which no text can produce. Random texts grow
 * from the bottom up: one generator, seeded once per case, passes by reference through the small
 * builders to a whole configuration and then to the layout, so a draw added early shifts what
 * comes after it. Texts that hold a marker are kept out of both round-trip lists. Patched images
 * come from running the built ZQSET, and a case's edits are then laid over them.
 */
#include "tests/cases/zqdump_cases.hpp"

#include <random>

#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace zqtest {
namespace {

// The helpers all end in below(), which needs n above 0 because it divides by it. pick() returns a
// reference into the array it is given: a braced list dies at the end of the full expression, so
// the value must be used or copied there.
class Rng {
public:
    explicit Rng(unsigned seed) : gen_(seed) {}
    // The engine's numbers are the same everywhere; a distribution's need not be.
    size_t below(size_t n) { return static_cast<size_t>(gen_() % n); }
    // Both ends are included: between(0x81, 0x9F) is 0x81 + below(31). lo must not exceed hi, or
    // the unsigned difference wraps.
    size_t between(size_t lo, size_t hi) { return lo + below(hi - lo + 1); }
    bool chance(unsigned percent) { return below(100) < percent; }
    template <typename T, size_t N>
    const T& pick(const T (&items)[N]) { return items[below(N)]; }

private:
    std::mt19937 gen_;
};

// The trail byte skips 0x7F but can equal an ASCII letter, such as 0x59 for Y, so a reader that
// goes by bytes and one that goes by pairs see different texts.
std::string sjis_pair(Rng& r) {
    const size_t lead = r.chance(50) ? r.between(0x81, 0x9F) : r.between(0xE0, 0xFC);
    const size_t trail = r.chance(50) ? r.between(0x40, 0x7E) : r.between(0x80, 0xFC);
    return {static_cast<char>(lead), static_cast<char>(trail)};
}

// Bytes of a text: mostly ASCII, with Shift-JIS pairs, half-width kana, lone lead bytes and a
// few control bytes; never NUL, never 0x1A.
std::string text(Rng& r, size_t n) {
    std::string t;
    while (t.size() < n) {
        const size_t k = r.below(100);
        // k is a share out of 100 and the bounds are cumulative: below 60 is printable ASCII, 60
        // to 71 an extra blank, 72 to 81 a pair. Moving one bound also changes the share of the
        // next branch.
        if (k < 60) t += static_cast<char>(r.between(0x20, 0x7E));
        else if (k < 72) t += ' ';
        else if (k < 82) t += sjis_pair(r);
        else if (k < 87) t += static_cast<char>(r.between(0xA1, 0xDF));
        else if (k < 91) t += static_cast<char>(r.chance(50) ? 0x81 : 0x9F);
        else if (k < 94) t += '\t';
        else if (k < 96) t += ';';
        else if (k < 98) t += '\r';
        else t += static_cast<char>(r.pick({0x01, 0x0B, 0x0C, 0x1B, 0x7F, 0xFF}));
    }
    // A pair adds two bytes, so t can be n + 1 long here; the cut then leaves a lone lead byte at
    // the end.
    t.resize(n);
    return t;
}

const char* const number_codes[] = {"SA", "SH", "HB", "FP", "FE", "DF", "DH", "DC", "DP", "CR", "CH",
                                    "CS", "CD", "CN", "CG", "CW", "TS", "SB", "HX", "S", "Sa"};
const char* const key_codes[] = {"KX", "KE", "KD", "KS", "KO", "KG", "KC", "KR", "KH", "KA"};

std::string blanks(Rng& r) { return r.pick({"", " ", "  ", "\t", " \t "}); }

// Values outside the short list run to 199999, past what 16 bits hold. One result in ten gets junk
// behind its digits, and one in twenty of the others is replaced whole by a text without digits.
std::string decimal(Rng& r) {
    const unsigned v = r.chance(60) ? static_cast<unsigned>(r.pick({0, 1, 2, 3, 5, 9, 14, 25, 18, 20}))
                                    : static_cast<unsigned>(r.below(200000));
    std::string s = r.pick({"", "", "", "+", "-"}) + std::to_string(v);
    return r.chance(10) ? s + r.pick({"x", " junk", "0x1"}) : r.chance(5) ? std::string(r.pick({"x", "-"})) : s;
}

// Zero digits leave a bare sign, a bare prefix or nothing at all; six digits go past 16 bits.
std::string hex(Rng& r) {
    static const char digits[] = "0123456789abcdefABCDEF";
    std::string d;
    for (size_t n = r.between(0, 6); d.size() < n;) d += digits[r.below(22)];
    return r.pick({"", "", "-"}) + std::string(r.pick({"0x", "0X", "", ""})) + d;
}

// EH and ED values have up to 14 bytes against stored fields of 10, and the other texts up to 50
// against fields of 40 and 20, so both fitting and cut texts can come up.
std::string directive(Rng& r) {
    switch (r.below(6)) {
    case 0: case 1: return r.pick(number_codes) + blanks(r) + decimal(r);
    case 2: return r.pick(key_codes) + blanks(r) + hex(r);
    case 3: return std::string(r.pick({"EH", "ED"})) + blanks(r) + text(r, r.between(0, 14));
    default: return std::string(r.pick({"XS", "XE", "AA", "AZ"})) + std::string(r.between(0, 3), ' ') +
                    text(r, r.between(0, 50));
    }
}

// HA and HL in either order, sometimes more than once.
std::string h_lines(Rng& r, const std::string& eol) {
    std::string s;
    for (size_t n = r.between(1, 3); n > 0; --n)
        s += (r.chance(50) ? "HA " + decimal(r) : "HL " + decimal(r)) + eol;
    return s;
}

// A text directive whose value runs into the 79-byte cut: it ends there without its LF, and
// the rest of the line is read as a line of its own.
std::string cut_line(Rng& r) {
    const std::string code = r.pick({"XS", "XE", "AA", "AZ", "EH", "SA"});
    const std::string value = text(r, r.between(1, 45));
    // Half the lines are exactly 79 bytes, the others 60 to 100, on both sides of the cut. Blanks
    // fill the gap: XS, a 10-byte value and a total of 79 take 67 blanks, so the value ends at
    // byte 79.
    const size_t total = r.chance(50) ? 79 : r.between(60, 100), used = code.size() + value.size();
    const std::string line = code + std::string(total > used ? total - used : 1, ' ') + value;
    return line + (r.chance(30) ? text(r, r.between(0, 10)) : "");
}

std::string ignored_line(Rng& r) {
    return r.pick({" SA 9", "sa 9", "\tXS x", "U", "Up", "up", "1 2 3", "", "UXP"});
}

// A line of a section: semicolon lines, empty lines, lines that look like directives, long
// ones cut at the slot, and plain texts, short ones when a later section is to leave bytes.
std::string section_line(Rng& r, bool short_texts) {
    // Out of 100 lines about 10 start with a semicolon, 6 are empty, 6 are directives and 10 are
    // long. The long ones have 56 to 90 bytes, on both sides of the 60-byte slot.
    const size_t k = r.below(100);
    if (k < 10) return ";" + text(r, r.between(0, 20));
    if (k < 16) return "";
    if (k < 22) return directive(r);
    if (k < 32) return text(r, r.between(56, 90));
    return text(r, short_texts ? r.between(0, 20) : r.between(0, 60));
}

// An UP line and its lines, often more than twenty, so that a later UP starts again.
std::string section(Rng& r, const std::string& eol) {
    std::string s = std::string(r.pick({"UP", "UP", "UP", "UPX", "UP 3"})) + eol;
    // Half the sections have 18 to 24 lines, around the limit of 20 programs. Semicolon lines take
    // no slot, so 21 lines need not mean 21 texts.
    const size_t lines = r.chance(50) ? r.between(18, 24) : r.between(0, 8);
    // Drawn once per section and not per line, so that a whole section of short texts can follow
    // one whose texts filled the slots further.
    const bool short_texts = r.chance(50);
    for (size_t i = 0; i < lines; ++i) s += section_line(r, short_texts) + eol;
    return s;
}

std::string make_cfg(Rng& r) {
    // One file in five mixes its line ends, drawn anew for each step of the loop; a section keeps
    // one kind throughout.
    const bool mixed = r.chance(20);
    const std::string file_eol = r.chance(50) ? "\r\n" : "\n";
    std::string cfg;
    for (size_t n = r.between(0, 30); n > 0; --n) {
        const std::string eol = mixed ? r.pick({"\n", "\r\n"}) : file_eol;
        const size_t k = r.below(100);
        if (k < 40) cfg += directive(r) + eol;
        else if (k < 50) cfg += h_lines(r, eol);
        else if (k < 60) cfg += cut_line(r) + eol;
        else if (k < 66) cfg += ";" + text(r, r.between(0, 90)) + eol;
        else if (k < 72) cfg += ignored_line(r) + eol;
        else if (k < 76) cfg += text(r, r.between(80, 170)) + eol;
        else cfg += section(r, eol);
    }
    // The last line without its LF, often a text directive; sometimes a 0x1A and junk after.
    if (r.chance(30)) cfg += directive(r);
    // text() never yields 0x1A, so this is the first one in the file.
    if (r.chance(10)) cfg += "\x1a" + text(r, 20);
    return cfg;
}

ExeSpec make_layout(Rng& r) {
    const size_t size = r.chance(10) ? r.between(65536, 140000) : r.between(3000, 20000);
    for (;;) {
        // The + 1 lets a block end on the last byte of the image. Offsets are drawn again until
        // the blocks are apart, in either order; the smallest image, 3000 bytes, has room for the
        // 518 and 1260 bytes they take.
        const size_t attr = r.below(size - attr_block_size + 1), user = r.below(size - user_block_size + 1);
        if (attr + attr_block_size <= user || user + user_block_size <= attr)
            return ExeSpec{size, {{Marker::attr, attr}, {Marker::user, user}}};
    }
}

}  // namespace

bool holds_marker(const std::string& text) {
    std::string read;
    for (char c : text)
        if (c != '\r') read += c;
    // The user marker counts by its first 23 bytes, the length of ZQ USER PROGURAM BUFFER,
    // whatever byte follows. Such a text, once stored, can itself become the place where a block
    // goes.
    return read.find(marker_bytes(Marker::attr)) != std::string::npos ||
           read.find(marker_bytes(Marker::user).substr(0, 23)) != std::string::npos;
}

std::optional<std::string> zqset_patched(const std::string& cfg, const ExeSpec& exe, const std::string& keys) {
    Scratch s;
    s.write("zq.cfg", cfg);
    s.write(exe.name, case_exe(exe));
    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = keys});
    // A declined question (78) and an error (1) both give no image.
    if (r.status != 0) return std::nullopt;
    return s.read(exe.name);
}

std::vector<RoundTrip> table_round_trips() {
    std::vector<RoundTrip> v;
    // c.cfg is tested before it is read. The image needs no test, because answer() and patch()
    // give one to each case of status 0. The keys come along, since some cases say yes with Enter
    // or after other keys.
    for (const ZqsetCase& c : zqset_cases())
        if (c.status == 0 && c.cfg && !holds_marker(*c.cfg)) v.push_back({c.name, *c.cfg, *c.exe, c.keys});
    return v;
}

std::vector<RoundTrip> zqdump_corpus(size_t count) {
    std::vector<RoundTrip> cases;
    // Each seed has its own generator, so a skipped seed changes no other case and a larger count
    // only appends. Names carry the seed, not the position: if seed 3 held a marker, the third
    // case would be cfg4.
    for (unsigned seed = 1; cases.size() < count; ++seed) {
        Rng r(seed);
        std::string cfg = make_cfg(r);
        if (holds_marker(cfg)) continue;
        cases.push_back({"cfg" + std::to_string(seed), std::move(cfg), make_layout(r)});
    }
    return cases;
}

// Short texts give the edits known bytes to change: SA is stored as 9, XS as cmd and LF, and slots
// 1 to 5 hold one letter each.
const std::string unmakeable_cfg = "SA 9\nXS cmd\nAA lha\nUP\na\nb\nc\nd\ne\n";

const ExeSpec& unmakeable_exe() {
    static const ExeSpec e{8192, {{Marker::attr, 1000}, {Marker::user, 3000}}};
    return e;
}

const std::vector<Unmakeable>& unmakeable_cases() {
    using M = Marker;
    // Offsets count from the start of the block, the byte numbers in the messages from the start
    // of the field: 517 in the field at 338 is byte 179. Slot n starts at 60 n, so 299 is byte 59
    // of slot 4.
    static const std::vector<Unmakeable> cases = {
        {"reserved_8", "reserved bytes 8-127", {{M::attr, 8, "\x01"}}, ", byte 0: ZQ.EXE holds 0x01, this file gives 0x00"},
        {"reserved_210", "reserved bytes 210-217", {{M::attr, 215, "\xff"}}, ", byte 5: ZQ.EXE holds 0xff, this file gives 0x00"},
        {"reserved_264", "reserved bytes 264-265", {{M::attr, 265, "\x80"}}, ", byte 1: ZQ.EXE holds 0x80, this file gives 0x00"},
        {"reserved_338", "reserved bytes 338-517", {{M::attr, 517, "\x01"}}, ", byte 179: ZQ.EXE holds 0x01, this file gives 0x00"},
        {"sa_not_accepted", "SA", {{M::attr, 218, "\x07"}}, ": ZQ.EXE holds 7, this file gives 1"},
        {"dh_not_accepted", "DH", {{M::attr, 208, "\x02"}}, ": ZQ.EXE holds 2, this file gives 0"},
        {"ha_not_accepted", "HA", {{M::attr, 222, "\x04"}}, ": ZQ.EXE holds 4, this file gives 2"},
        {"h_product_of_no_order", "H product", {{M::attr, 224, "\x29"}}, ": ZQ.EXE holds 41, this file gives 40"},
        {"xs_space_first", "XS", {{M::attr, 128, " cmd\n"}}, ", byte 0: ZQ.EXE holds 0x20, this file gives 0x3f"},
        {"xs_lf_inside", "XS", {{M::attr, 128, "c\nd\n"}}, ", byte 1: ZQ.EXE holds 0x0a, this file gives 0x3f"},
        {"xe_cr", "XE", {{M::attr, 168, "a\rb\n"}}, ", byte 1: ZQ.EXE holds 0x0d, this file gives 0x3f"},
        {"xs_byte_behind_nul", "XS", {{M::attr, 138, "x"}}, ", byte 10: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"aa_lf", "AA", {{M::attr, 296, "l\na"}}, ", byte 1: ZQ.EXE holds 0x0a, this file gives 0x3f"},
        {"az_byte_behind_nul", "AZ", {{M::attr, 326, "x"}}, ", byte 10: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"eh_without_esc", "EH", {{M::attr, 276, "x"}}, ", byte 0: ZQ.EXE holds 0x78, this file gives 0x1b"},
        {"ed_last_byte", "ED", {{M::attr, 295, "x"}}, ", byte 9: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"eh_empty", "EH", {{M::attr, 277, std::string(4, '\0')}}, ", byte 1: ZQ.EXE holds 0x00, this file gives 0x5b"},
        {"eh_blank_inside", "EH", {{M::attr, 278, " "}}, ", byte 2: ZQ.EXE holds 0x20, this file gives 0x3f"},
        {"ed_ctrl_z", "ED", {{M::attr, 287, "\x1a"}}, ", byte 1: ZQ.EXE holds 0x1a, this file gives 0x3f"},
        {"count_over_20", "user program count", {{M::attr, 336, "\x15"}}, ": ZQ.EXE holds 21, this file gives 20"},
        {"slot_0_after_marker", "user program slot 0", {{M::user, 30, "x"}}, ", byte 30: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"slot_semicolon_first", "user program slot 1", {{M::user, 60, ";"}}, ", byte 0: ZQ.EXE holds 0x3b, this file gives 0x3f"},
        {"slot_ctrl_z", "user program slot 2", {{M::user, 121, "\x1a"}}, ", byte 1: ZQ.EXE holds 0x1a, this file gives 0x3f"},
        {"slot_without_nul", "user program slot 3", {{M::user, 180, std::string(60, 'x')}}, ", byte 59: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"slot_last_byte", "user program slot 4", {{M::user, 299, "x"}}, ", byte 59: ZQ.EXE holds 0x78, this file gives 0x00"},
        {"slot_cr_behind_nul", "user program slot 5", {{M::user, 305, "\r"}}, ", byte 5: ZQ.EXE holds 0x0d, this file gives 0x3f"},
        {"slot_lf_beyond_count", "user program slot 7", {{M::user, 420, "a\nb"}}, ", byte 1: ZQ.EXE holds 0x0a, this file gives 0x3f"},
    };
    return cases;
}

std::string with_edits(std::string patched, const ExeSpec& exe, const Unmakeable& u) {
    // p.at is where the block lies in the image and e.at counts within it: SA, at 218 of a block
    // at 1000, is byte 1218. Each edit replaces as many bytes as it brings, so the image keeps its
    // size.
    for (const BlockEdit& e : u.edits)
        for (const Placement& p : exe.places)
            if (p.marker == e.block) patched.replace(p.at + e.at, e.bytes.size(), e.bytes);
    return patched;
}

}  // namespace zqtest
