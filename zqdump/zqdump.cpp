// ZQDUMP's stages: load the EXE into the image as ZQSET's load stage does, find the two
// blocks where ZQSET would put them, copy them out, and write the zq.cfg that makes them.
#include "zqdump/zqdump.hpp"

#include <initializer_list>

#include "messages/messages.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"
#include "po/texts.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "zqdump/dump.hpp"

namespace zqdump {
namespace {

using messages::number;
using messages::host;
using texts::zqdump::message;
using texts::zqdump::Msg;

constexpr const char* default_exe = "ZQ.EXE";
constexpr const char* terminal_note =
    "; at a terminal, control bytes but TAB are shown as \\xNN (not when redirected)\n";

settings::Blocks blocks;
char found_name[256];  // the default name as found

constexpr const char* program = "zqdump";

// One line on standard error, in the user's language; the result passed on.
int fail(int result, Msg what, std::initializer_list<messages::Arg> args) {
    messages::say(messages::To::err, message(what), args);
    return result;
}

// A failure of the file with a system's error: on a host "zqdump: name: reason"; on DOS
// ZQDUMP's own message, with DOS's error number.
int fail_file(Msg what, const char* shown, int error) {
    if constexpr (plat::host_conventions) {
        messages::say_failure(program, shown, error);
        return status::unreadable;
    }
    return fail(status::unreadable, what, {host(shown), number(error)});
}

// A default name that no file has as written, but two or more as another letter case:
// none is used, and the line says so (never on DOS, whose names have one case).
int fail_open(const char* shown, bool named, int error) {
    if constexpr (plat::host_conventions) {
        if (!named && plat::file_missing(error) && messages::say_case_variants(program, shown))
            return status::unreadable;
    }
    return fail_file(Msg::cannot_open, shown, error);
}

int fail_memory(const char* shown) {
    if constexpr (plat::host_conventions) {
        messages::say_failure(program, shown, texts::messages::message(texts::messages::Msg::no_memory_for));
        return status::unreadable;
    }
    return fail(status::unreadable, Msg::no_memory, {host(shown)});
}

// The whole file into the image, with the memory rules of ZQSET's load stage; the messages
// name the file as it was found.
int load_stage(const char* name, bool given, std::uint32_t* length) {
    plat::File file;
    const int opened = given ? plat::file_open_exact(name, &file) : plat::file_open_read(name, &file);
    if (opened != 0) return fail_open(name, given, opened);
    std::uint32_t size = 0;
    int result = status::success;
    int error = plat::file_size(file, &size);
    if (error != 0) result = fail_file(Msg::no_size, name, error);
    else if (!plat::image_alloc(size)) result = fail_memory(name);
    else if ((error = plat::image_read(file, size, length)) != 0) result = fail_file(Msg::cannot_read, name, error);
    plat::file_close_unwritten(file);
    return result;
}

// The first occurrence of each marker with room for its block, as ZQSET finds them.
int find_stage(std::uint32_t length, settings::Found* found) {
    *found = settings::find_blocks(length);
    if (!found->attr) plat::err(texts::zqset::message(texts::zqset::Msg::attr_missing).ja);
    if (!found->user) plat::err(texts::zqset::message(texts::zqset::Msg::user_missing).ja);
    if (!found->attr || !found->user) return status::marker_missing;
    plat::image_copy_out(found->attr_at, blocks.attr.data(), blocks.attr.size());
    plat::image_copy_out(found->user_at, blocks.user.data(), blocks.user.size());
    return status::success;
}

void write_out(void*, const char* bytes, std::size_t count) { plat::out_bytes(bytes, count); }

bool shown_escaped(std::uint8_t b) { return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F; }

// At a terminal a text's control bytes would act on it (an OSC sequence sets the window's
// title): they are shown as \xNN there.
void write_visible(void*, const char* bytes, std::size_t count) {
    constexpr char hex[] = "0123456789abcdef";
    std::size_t from = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        if (!shown_escaped(b)) continue;
        plat::out_bytes(bytes + from, i - from);
        const char escape[] = {'\\', 'x', hex[b >> 4], hex[b & 15]};
        plat::out_bytes(escape, sizeof escape);
        from = i + 1;
    }
    plat::out_bytes(bytes + from, count - from);
}

}  // namespace

int run(int argc, char** argv) {
    messages::use_japanese(plat::user_is_japanese());
    if (argc > 2) return fail(status::usage, Msg::usage, {});
    // A name that is given is used as named; the default one is looked up as ZQSET does.
    const bool given = argc == 2;
    const char* name = argv[1];
    if (!given) {
        plat::file_resolve(default_exe, found_name, sizeof found_name);
        name = found_name;
    }
    std::uint32_t length = 0;
    settings::Found found{};
    int result = load_stage(name, given, &length);
    if (result == status::success) result = find_stage(length, &found);
    plat::image_release();
    if (result != status::success) return result;
    const Origin origin{name, found.attr_at, found.user_at};
    const bool terminal = plat::out_is_terminal();
    if (terminal) plat::out(terminal_note);
    const bool exact = dump(blocks.attr, blocks.user, origin, Sink{terminal ? write_visible : write_out, nullptr});
    // A zq.cfg cut short would make a different ZQ.EXE: its loss is no success.
    const int error = plat::out_flush();
    if (error == 0) return exact ? status::success : status::not_exact;
    if constexpr (plat::host_conventions) {
        messages::say_failure(program, texts::messages::message(texts::messages::Msg::standard_output), error);
        return status::cannot_write;
    }
    return fail(status::cannot_write, Msg::output_failed, {number(error)});
}

}  // namespace zqdump
