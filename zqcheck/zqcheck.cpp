// ZQCHECK's stages: open zq.cfg and read it as ZQSET does, noting who writes what; read it
// again and report every piece; then load ZQ.EXE, scan it as ZQSET does and report what
// ZQSET would change there. Nothing is written to any file.
#include "zqcheck/zqcheck.hpp"

#include <initializer_list>

#include "messages/messages.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "zqcheck/changes.hpp"
#include "zqcheck/findings.hpp"
#include "zqcheck/readings.hpp"

namespace zqcheck {
namespace {

using messages::begin;
using messages::counted;
using messages::end_line;
using messages::host;
using messages::number;
using messages::plain;
using messages::put_decimal;
using messages::put_host;
using messages::put_message;
using messages::put_text;
using messages::To;

// The names as given, used as named; or the defaults as found, by the letter-case rule.
constexpr std::size_t name_room = 256;
char found_cfg[name_room], found_exe[name_room];
const char* cfg_name = found_cfg;
const char* exe_name = found_exe;
bool cfg_given, exe_given;

int open_file(const char* name, bool given, plat::File* file) {
    return given ? plat::file_open_exact(name, file) : plat::file_open_read(name, file);
}

void say(const char* name, Msg m, std::initializer_list<Arg> args = {}) {
    begin(To::out);
    put_host(name);
    put_text(": ");
    put_message(message(m), args.begin(), args.size());
    end_line();
}

constexpr const char* program = "zqcheck";

// One line on standard error about a file that failed with a system's error. A host's
// programs say "zqcheck: name: reason"; on DOS it is ZQCHECK's own message m, which names
// the file, what failed and DOS's error number.
void say_error(Msg m, const char* name, int error) {
    if constexpr (plat::host_conventions) {
        messages::say_failure(program, name, error);
    } else {
        char reason[80];
        plat::error_text(error, reason, sizeof reason);
        messages::say(To::err, message(m), {host(name), plain(reason)});
    }
}

// The same for a failure that the system does not word: reason on a host, m on DOS.
void say_error(Msg m, texts::messages::Msg reason, const char* name) {
    if constexpr (plat::host_conventions) messages::say_failure(program, name, texts::messages::message(reason));
    else messages::say(To::err, message(m), {host(name)});
}

// A default name that no file has as written, but two or more as another letter case:
// none is used, and the line says so (never on DOS, whose names have one case).
bool say_case_variants(const char* name, bool named, int error) {
    if constexpr (plat::host_conventions) {
        return !named && plat::file_missing(error) && messages::say_case_variants(program, name);
    }
    return false;
}

// zq.cfg opened for one reading.
struct Source {
    plat::File file;
    int error;
    bool open;
    settings::TextSource text;
};

int fill(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got) {
    Source& s = *static_cast<Source*>(context);
    s.error = plat::file_read(s.file, bytes, cap, got);
    return s.error;
}

bool open_source(Source& s) {
    s.error = open_file(cfg_name, cfg_given, &s.file);
    s.open = s.error == 0;
    if (!s.open && !say_case_variants(cfg_name, cfg_given, s.error)) say_error(Msg::cannot_open, cfg_name, s.error);
    s.text = settings::text_source(fill, &s);
    return s.open;
}

void close_source(Source& s) {
    if (s.open) plat::file_close_unwritten(s.file);
    s.open = false;
}

Learnt learnt;

void say_finding(void*, const Finding& f) {
    constexpr const char* kinds[] = {"ignored", "altered", "replaced", "split",    "section",
                                     "end",     "marker",  "encoding", "bom",      "order"};
    begin(To::out);
    put_host(cfg_name);
    put_text(":");
    put_decimal(f.line);
    put_text(": ");
    put_text(kinds[static_cast<int>(f.kind)]);
    put_text(": ");
    put_message(message(f.msg), f.args, f.count);
    end_line();
}

int read_error(const Source& a, const Source& b) { return a.error != 0 ? a.error : b.error; }

Tally tally;

// The first reading learns what the whole text does; the second reports.
int read_twice() {
    static Source first, second, ahead;
    if (!open_source(first)) return status::unreadable;
    const bool read = learn(first.text, learnt) == 0;
    close_source(first);
    if (!read) {
        say_error(Msg::cannot_read, cfg_name, first.error);
        return status::unreadable;
    }
    if (!open_source(second)) return status::unreadable;
    if (!open_source(ahead)) {
        close_source(second);
        return status::unreadable;
    }
    const bool reported = report(learnt, second.text, ahead.text, say_finding, nullptr, &tally) == 0;
    close_source(second);
    close_source(ahead);
    if (!reported) {
        say_error(Msg::cannot_read, cfg_name, read_error(second, ahead));
        return status::unreadable;
    }
    const std::uint32_t user_lines = settings::get_word(learnt.blocks.attr, settings::at::user_count);
    say(cfg_name, Msg::summary,
        {counted(tally.lines, message(Msg::lines)), counted(tally.directives, message(Msg::directives)),
         counted(user_lines, message(Msg::user_lines)), counted(tally.findings, message(Msg::findings))});
    return tally.findings == 0 ? status::clean : status::findings;
}

// The EXE part.
settings::AttrBlock file_attr, new_attr;
settings::UserBlock file_user, new_user;

bool overlap(std::uint32_t a, std::uint32_t a_size, std::uint32_t b, std::uint32_t b_size) {
    return a < b + b_size && b < a + a_size;
}

// Where the blocks would go; the status.
int report_places(const settings::Found& found) {
    if (found.attr) say(exe_name, Msg::attr_at, {number(found.attr_at)});
    if (found.user) say(exe_name, Msg::user_at, {number(found.user_at)});
    if (!found.attr) plat::out(texts::zqset::message(texts::zqset::Msg::attr_missing).ja);
    if (!found.user) plat::out(texts::zqset::message(texts::zqset::Msg::user_missing).ja);
    if (!found.attr || !found.user) return status::findings;
    if (overlap(found.attr_at, settings::attr_size, found.user_at, settings::user_size)) {
        if (found.user_at > found.attr_at)
            say(exe_name, Msg::user_in_attr, {number(found.user_at), number(found.attr_at)});
        else
            say(exe_name, Msg::attr_in_user, {number(found.attr_at), number(found.user_at)});
    }
    return status::clean;
}

// A block's bytes as the file holds them; false after a failure, which it reports.
bool read_block(plat::File file, std::uint32_t at, std::uint8_t* bytes, std::size_t size) {
    std::size_t got = 0;
    const int error = plat::file_read_at(file, at, bytes, size, &got);
    if (error != 0) say_error(Msg::cannot_read, exe_name, error);
    else if (got != size) say_error(Msg::file_changed, texts::messages::Msg::changed, exe_name);
    return error == 0 && got == size;
}

// Loads and scans the image as ZQSET's load and locate stages do, and compares.
int compare_exe(plat::File file) {
    std::uint32_t size = 0, length = 0;
    int error = plat::file_size(file, &size);
    if (error == 0 && !plat::image_alloc(size)) {
        say_error(Msg::no_memory, texts::messages::Msg::no_memory_for, exe_name);
        return status::unreadable;
    }
    if (error == 0) error = plat::image_read(file, size, &length);
    if (error != 0) {
        say_error(Msg::cannot_read, exe_name, error);
        return status::unreadable;
    }
    const settings::Found found = settings::locate_blocks(learnt.blocks, length);
    const int placed = report_places(found);
    if (placed != status::clean) return placed;
    if (!read_block(file, found.attr_at, file_attr.data(), file_attr.size()) ||
        !read_block(file, found.user_at, file_user.data(), file_user.size()))
        return status::unreadable;
    plat::image_copy_out(found.attr_at, new_attr.data(), new_attr.size());
    plat::image_copy_out(found.user_at, new_user.data(), new_user.size());
    if (report_changes(exe_name, file_attr.data(), new_attr.data(), file_user.data(), new_user.data()) == 0)
        say(exe_name, Msg::no_change);
    return status::clean;
}

int check_exe(bool named) {
    plat::File file;
    const int error = open_file(exe_name, named, &file);
    // Two case variants of ZQ.EXE: neither is ZQSET's, and the line says why there is no
    // second part.
    if (error != 0 && say_case_variants(exe_name, named, error)) return status::unreadable;
    if (error != 0 && !named && plat::file_missing(error)) return status::clean;
    if (error != 0) {
        say_error(Msg::cannot_open, exe_name, error);
        return status::unreadable;
    }
    const int compared = compare_exe(file);
    plat::image_release();
    plat::file_close_unwritten(file);
    return compared;
}

// The configuration's name as a POSIX shell reads it: in single quotes when it holds a byte
// that the shell gives a meaning; as it is when it is too long to quote here.
char shell_name[4 * name_room + 2];

bool plain_in_shell(char c) {
    const char lower = static_cast<char>(c | 0x20);
    if ((lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9')) return true;
    for (const char* p = "._-/+,:@%"; *p; ++p)
        if (*p == c) return true;
    return false;
}

const char* shell_word(const char* name) {
    bool quote = *name == 0;
    std::size_t used = 1;
    for (const char* c = name; *c; ++c) {
        if (used + 6 > sizeof shell_name) return name;
        quote = quote || !plain_in_shell(*c);
        if (*c == '\'') {
            shell_name[used++] = '\'';
            shell_name[used++] = '\\';
            shell_name[used++] = '\'';
        }
        shell_name[used++] = *c;
    }
    if (!quote) return name;
    shell_name[0] = shell_name[used++] = '\'';
    shell_name[used] = 0;
    return shell_name;
}

// After a UTF-8 line, the command that converts the file, the last line of the report.
void say_conversion() {
    const Arg name = host(shell_word(cfg_name));
    begin(To::out);
    put_host(cfg_name);
    put_text(": ");
    put_message(message(Msg::utf8_hint), nullptr, 0);
    put_text(" ");
    put_message(message(tally.bom ? Msg::iconv_bom : Msg::iconv), &name, 1);
    end_line();
}

}  // namespace

int run(int argc, char** argv) {
    messages::use_japanese(plat::user_is_japanese());
    if (argc > 3) {
        messages::say(To::err, message(Msg::usage));
        return status::usage;
    }
    cfg_given = argc > 1;
    exe_given = argc > 2;
    if (cfg_given) cfg_name = argv[1];
    else plat::file_resolve("zq.cfg", found_cfg, name_room);
    if (exe_given) exe_name = argv[2];
    else plat::file_resolve("ZQ.EXE", found_exe, name_room);

    const int config = read_twice();
    if (config == status::unreadable) return config;
    const int exe = check_exe(exe_given);
    if (tally.utf8) say_conversion();
    return exe == status::clean ? config : exe;
}

}  // namespace zqcheck
