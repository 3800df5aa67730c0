/*
 * Holds the table of ZQSET runs and works out what a successful run must leave behind. Small
 * builders fill a row by its kind, and the table is made once, on first use. The expected image is
 * computed apart from ZQSET: the default attribute block takes the row's edits, the user block is
 * put together from the slot texts, and a plain scan lays both over a fresh copy of the starting
 * image. The files a run starts from are written from the same row.
 */
#include "tests/cases/zqset_cases.hpp"

#include <cstdlib>
#include <filesystem>

#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"

namespace zqtest {
namespace {

using texts::updating;
using M = Marker;

ExeSpec exe(size_t size, std::vector<Placement> places) { return ExeSpec{size, std::move(places)}; }
// The blocks lie apart and inside the image: 1000 + 518 ends before 3000, and 3000 + 1260 before
// 8192.
ExeSpec plain() { return exe(8192, {{M::attr, 1000}, {M::user, 3000}}); }

// Low byte first, 16 bits only: 70000 - 65536 is 4464 or 0x1170, which gives the bytes 0x70 0x11.
std::string word(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
// text must not be longer than width, or the unsigned difference wraps and the string constructor
// throws.
std::string padded(const std::string& text, size_t width) {
    return text + std::string(width - text.size(), '\0');
}

// The semicolon line inside the section takes no slot, so the case expects a count of 2 and the
// two program lines without their CR LF.
const std::string sample_cfg =
    "; a small configuration\r\n"
    "UP\r\n"
    "; the programs offered on the user menu\r\n"
    "edit $F\r\n"
    "lha a $F\r\n";

// Every kind of directive, CR LF line ends, lines that are ignored, then a section.
const std::string all_kinds_cfg =
    "; every kind of directive\r\n"
    "SA 25\r\nSH 1\r\nHL 10\r\nHA 3\r\nHB 1\r\nFP 2\r\nFE -2\r\n"
    "DF 1\r\nDH 1\r\nDC 1\r\nDP 1\r\nCR 47\r\nCH 70000\r\n"
    "KX 0xff01\r\nKE 1B\r\nKH -0x10\r\nTS 3\r\n"
    "EH [>1h\r\nED\t[>1l\r\nXS lha x $F\r\nXE\tcmd\r\nAA lha\r\nAZ unzip32 -o\r\n"
    "SA 2\r\nsa 0\r\nSX 1\r\nH\r\n"
    "UP\r\nedit $F\r\n";

// Offsets and bytes laid over default_attr_block(). They pin down rules of the reader: CH 70000
// wraps to 4464, KE 1B is hex without a prefix, and XE keeps the tab before its text while XS
// loses the blank. SA stays 25 although SA 2 comes later, and the lines sa, SX and H leave no
// trace.
const std::vector<std::pair<size_t, std::string>> all_kinds_attr = {
    {128, padded("lha x $F\n", 40)},  // XS: the LF stays
    {168, padded("\tcmd\n", 40)},     // XE
    {208, word(1)},                    // DH
    {218, word(25)},                   // SA
    {220, word(1)},                    // SH
    {222, word(3)},                    // HA
    {224, word(60)},                   // H product: HA after HL
    {226, word(2)},                    // FP
    {228, word(1)},                    // DF
    {230, word(47)},                   // CR
    {232, word(70000 - 65536)},        // CH
    {244, word(0xFF01)},               // KX
    {246, word(0x001B)},               // KE
    {260, word(0xFFF0)},               // KH
    {262, word(1)},                    // DC
    {266, word(1)},                    // DP
    {268, word(1)},                    // HB
    {270, word(10)},                   // HL
    {272, word(3)},                    // TS
    {274, word(0xFFFE)},               // FE
    {276, padded("\x1b[>1h", 10)},     // EH
    {286, padded("\x1b[>1l", 10)},     // ED
    {296, padded("lha", 20)},          // AA: the line end cut
    {316, padded("unzip32 -o", 20)},   // AZ
    {336, word(1)},                    // user program count
};

// An XS text that is the user program marker: once the attribute block is copied, the first
// user program marker of the image is the one inside it.
const std::string xs_marker_cfg = "SA 9\nXS ZQ USER PROGURAM BUFFER";
// The stored text has no LF, because the configuration ends without one; the padding puts NUL
// bytes right behind the 23 characters.
const std::vector<std::pair<size_t, std::string>> xs_marker_attr = {
    {128, padded("ZQ USER PROGURAM BUFFER", 40)},
    {218, word(9)},
};

using Edits = std::vector<std::pair<size_t, std::string>>;
// The length is given because the literal holds a NUL, where the plain form would stop after one
// byte.
const Edits one_line = {{336, std::string("\x01\x00", 2)}};

// The kinds of row: keys answering the question on a plain ZQ.EXE, a run that patches, and a
// run that ends with a message after text 6.
ZqsetCase answer(std::string name, std::string keys, int status) {
    // An empty cfg string means an empty zq.cfg, while nullopt would mean no file. Status 78 is
    // the declined run, which prints nothing more after the banner texts.
    return {.name = std::move(name), .cfg = "", .exe = plain(), .keys = std::move(keys), .status = status,
            .after_banner = status == 78 ? "" : updating};
}
ZqsetCase patch(std::string name, std::optional<std::string> cfg, ExeSpec exe, Edits attr = {},
                std::vector<std::string> slots = {}) {
    return {.name = std::move(name), .cfg = std::move(cfg), .exe = std::move(exe), .keys = "y", .status = 0,
            .after_banner = updating, .attr_edits = std::move(attr), .user_slots = std::move(slots)};
}
ZqsetCase fail(std::string name, std::optional<std::string> cfg, std::optional<ExeSpec> exe, int status,
               const std::string& message) {
    // message may be empty: missing_cfg ends with status 1 and no words after the updating text.
    return {.name = std::move(name), .cfg = std::move(cfg), .exe = std::move(exe), .keys = "y",
            .status = status, .after_banner = updating + message};
}
// e is a copy, so the change stays in one row. A lambda converts to this plain function pointer
// only while it captures nothing.
ExeSpec with(ExeSpec e, void (*change)(ExeSpec&)) {
    change(e);
    return e;
}

std::vector<ZqsetCase> make_cases() {
    const std::string both_missing = texts::attr_missing + texts::user_missing;
    ZqsetCase read_only = fail("read_only_exe", "", with(plain(), [](ExeSpec& e) { e.read_only = true; }), 1,
                               texts::open_error);
    read_only.on_dos = false;  // DOSBox run as root writes read-only files anyway
    // Several rows sit on exact bounds: in 4000 bytes the 518-byte attribute block fits at 3482
    // but not at 3483, the 1260-byte user block at 2740 but not at 2741. In the hiding rows, a
    // block written at 1000 covers the other marker at 1100. In xs_marker_takes_user_block, the XS
    // text lands at 1000 + 128, ahead of the marker at 3000, so the user block goes to 1128. The
    // pairs 83 59 and 82 4E answer through their second bytes, Y and N.
    return {
        // Answers.
        answer("answer_y", "y", 0),
        answer("answer_upper_y", "Y", 0),
        answer("answer_enter", "\r", 0),
        answer("answer_n", "n", 78),
        answer("answer_upper_n", "N", 78),
        answer("answer_esc", "\x1b", 78),
        answer("ignored_keys_then_yes", "x\x03q \x7f\x0a\x80\xff" "y", 0),
        answer("ignored_keys_then_no", std::string("a\x03\x1a\x00z" "n", 6), 78),
        answer("sjis_trail_byte_answers_yes", "\x83\x59", 0),
        answer("sjis_trail_byte_answers_no", "\x82\x4e" "y", 78),
        answer("end_of_input_declines", "", 78),
        answer("end_of_input_after_keys", "xq", 78),
        answer("keys_after_answer_unread", "nY", 78),
        // The configuration stage.
        fail("missing_cfg", std::nullopt, plain(), 1, ""),
        fail("missing_cfg_and_exe", std::nullopt, std::nullopt, 1, ""),
        patch("sample_cfg", sample_cfg, plain(), {{336, std::string("\x02\x00", 2)}}, {"edit $F", "lha a $F"}),
        patch("ctrl_z_ends_cfg", "UP\na\n\x1aUP\nb\n", plain(), one_line, {"a"}),
        // Directives.
        patch("all_directive_kinds", all_kinds_cfg, plain(), all_kinds_attr, {"edit $F"}),
        patch("xs_marker_takes_user_block", xs_marker_cfg, plain(), xs_marker_attr),
        patch("xs_marker_makes_user_marker", xs_marker_cfg, exe(4000, {{M::attr, 100}}), xs_marker_attr),
        patch("xs_marker_after_user_block", xs_marker_cfg, exe(8192, {{M::user, 100}, {M::attr, 3000}}),
              xs_marker_attr),
        // Loading, locating and storing.
        fail("missing_exe", "", std::nullopt, 1, texts::open_error),
        fail("empty_exe", "", exe(0, {}), 1, both_missing),
        fail("no_markers", "", exe(5000, {}), 1, both_missing),
        fail("only_attr_marker", "", exe(5000, {{M::attr, 10}}), 1, texts::user_missing),
        fail("only_user_marker", "", exe(5000, {{M::user, 10}}), 1, texts::attr_missing),
        patch("markers_twice", "UP\nfirst\n",
              exe(9000, {{M::attr, 100}, {M::user, 700}, {M::attr, 3000}, {M::user, 5000}}), one_line, {"first"}),
        patch("user_before_attr", "", exe(4000, {{M::user, 0}, {M::attr, 3482}})),
        fail("attr_block_does_not_fit", "", exe(4000, {{M::user, 0}, {M::attr, 3483}}), 1, texts::attr_missing),
        fail("user_block_does_not_fit", "", exe(4000, {{M::attr, 0}, {M::user, 2741}}), 1, texts::user_missing),
        patch("user_block_fits_exactly", "", exe(4000, {{M::attr, 0}, {M::user, 2740}})),
        fail("marker_cut_by_end", "", exe(2000, {{M::attr, 0}, {M::user, 1990}}), 1, texts::user_missing),
        // A copy overwrites the other marker: the scan reads the image as patched.
        fail("attr_copy_hides_user_marker", "", exe(8000, {{M::attr, 1000}, {M::user, 1100}}), 1,
             texts::user_missing),
        fail("user_copy_hides_attr_marker", "", exe(8000, {{M::user, 1000}, {M::attr, 1100}}), 1,
             texts::attr_missing),
        patch("hidden_marker_found_later", "", exe(8000, {{M::attr, 1000}, {M::user, 1100}, {M::user, 4000}})),
        patch("over_64k", "UP\nbig\n", exe(200000, {{M::attr, 70000}, {M::user, 150000}}), one_line, {"big"}),
        patch("lower_case_name", "", with(plain(), [](ExeSpec& e) { e.name = "zq.exe"; })),
        fail("exe_is_directory", "", with({}, [](ExeSpec& e) { e.kind = ExeKind::directory; }), 1,
             texts::open_error),
        read_only,
    };
}

}  // namespace

const std::vector<ZqsetCase>& zqset_cases() {
    // Kept for the whole run, so references into it stay valid. The rows copy the strings above,
    // which must be initialized by the first call: do not call this from a global initializer of
    // another source file.
    static const std::vector<ZqsetCase> cases = make_cases();
    return cases;
}

// Finds the row by name, so it may move within the table, but renaming answer_y ends in abort().
const ZqsetCase& patched_case() {
    for (const ZqsetCase& c : zqset_cases())
        if (c.name == "answer_y") return c;
    abort();
}

std::string default_attr_block() {
    std::string b(518, '\0');
    // Runs with NUL bytes inside carry their length. Words are low byte first, so 50 ff stands for
    // 0xFF50.
    const std::pair<size_t, std::string> runs[] = {
        {0, texts::sjis("各種属性")},
        {218, std::string("\x01\x00", 2)},  // SA 1
        {222, std::string("\x02\x00\x28\x00", 4)},  // HA 2, H product 40
        {230, std::string("\x20\x00\x22\x00\x1f\x00\x21\x00\x25\x00\x24\x00\x24\x00", 14)},  // CR..CW
        {244, std::string("\x0a\x00\x0b\x00\x0c\x00\x08\x00\x50\xff\x44\xff\x6e\x00\x62\x00"
                          "\x1a\x00", 18)},  // KX..KH
        {270, std::string("\x12\x00", 2)},  // HL 18
        {276, "\x1b[>5h"},
        {286, "\x1b[>5l"},
        {296, "pkxarc"},
        {316, "unzip"},
    };
    // Each run replaces as many bytes as it has, which keeps the block at 518 bytes and the later
    // offsets right.
    for (const auto& [at, bytes] : runs) b.replace(at, bytes.size(), bytes);
    return b;
}

std::string case_exe(const ExeSpec& e) { return make_exe(e.size, e.places); }

std::string expected_exe(const ZqsetCase& c) {
    // c.exe is read without a test, so the case must have an image.
    std::string f = case_exe(*c.exe);
    std::string attr = default_attr_block();
    for (const auto& [at, bytes] : c.attr_edits) attr.replace(at, bytes.size(), bytes);
    // The marker and 36 NUL bytes make up slot 0, so the text of slot n starts at 60 n.
    std::string user = marker_bytes(Marker::user) + std::string(36, '\0');
    // A slot text may have at most 60 bytes, or the unsigned count wraps. The resize below fills
    // the unused slots with NUL.
    for (const std::string& s : c.user_slots) user += s + std::string(60 - s.size(), '\0');
    user.resize(user_block_size, '\0');
    // The locate stage as a plain scan: each block goes over the first occurrence of its
    // marker with room behind it, in the image as the copies before have left it.
    struct Target {
        std::string marker;
        const std::string& block;
        // Set once the block is written, so a second marker of the same kind stays as it was, as
        // in markers_twice.
        bool done;
    } targets[] = {{marker_bytes(Marker::attr), attr, false}, {marker_bytes(Marker::user), user, false}};
    // After a copy the scan goes on at p + 1, inside the block just written. That is how a marker
    // in the stored XS text is found, and why one that the block has covered is not.
    for (size_t p = 0; p < f.size(); ++p)
        for (Target& t : targets)
            if (!t.done && p + t.block.size() <= f.size() &&
                f.compare(p, t.marker.size(), t.marker) == 0) {
                // As many bytes go in as come out, so the image keeps its size and the room test
                // holds for the rest of the scan.
                f.replace(p, t.block.size(), t.block);
                t.done = true;
            }
    return f;
}

void make_case_files(const ZqsetCase& c, const std::string& dir) {
    if (c.cfg) write_file(dir + "/zq.cfg", *c.cfg);
    if (!c.exe) return;
    const std::string path = dir + "/" + c.exe->name;
    namespace fs = std::filesystem;
    // The directory only takes the image's name; size and places play no part.
    if (c.exe->kind == ExeKind::directory) {
        fs::create_directory(path);
        return;
    }
    // Written before the permissions change, because a read-only file can refuse to be opened for
    // writing.
    write_file(path, case_exe(*c.exe));
    // 0444; on Windows the read-only attribute.
    if (c.exe->read_only) fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace zqtest
