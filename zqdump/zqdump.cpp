// ZQDUMP's stages: load the EXE into the image as ZQSET's load stage does, find the two
// blocks where ZQSET would put them, copy them out, and write the zq.cfg that makes them.
#include "zqdump/zqdump.hpp"

#include <initializer_list>

#include "messages/messages.hpp"
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "po/texts.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "zqdump/dump.hpp"

namespace zqdump {
namespace {

using messages::number;
using messages::raw;
using texts::zqdump::message;
using texts::zqdump::Msg;

constexpr const char* default_exe = "ZQ.EXE";

settings::Blocks blocks;
char shown_name[128];

// One line on standard error, in the user's language; the result passed on.
int fail(int result, Msg what, std::initializer_list<messages::Arg> args) {
    messages::use_japanese(plat::user_is_japanese());
    messages::say(messages::To::err, message(what), args);
    return result;
}

// The whole file into the image, with the memory rules of ZQSET's load stage; the messages
// name the file as it was found.
int load_stage(const char* name, const char* shown, std::uint32_t* length) {
    plat::File file;
    const int opened = plat::file_open_read(name, &file);
    if (opened != 0) return fail(status::unreadable, Msg::cannot_open, {raw(shown), number(opened)});
    std::uint32_t size = 0;
    int result = status::success;
    int error = plat::file_size(file, &size);
    if (error != 0) result = fail(status::unreadable, Msg::no_size, {raw(shown), number(error)});
    else if (!plat::image_alloc(size)) result = fail(status::unreadable, Msg::no_memory, {raw(shown)});
    else if ((error = plat::image_read(file, size, length)) != 0)
        result = fail(status::unreadable, Msg::cannot_read, {raw(shown), number(error)});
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

}  // namespace

int run(int argc, char** argv) {
    if (argc > 2) return fail(status::usage, Msg::usage, {});
    const char* name = argc == 2 ? argv[1] : default_exe;
    plat::file_resolve(name, shown_name, sizeof shown_name);
    std::uint32_t length = 0;
    settings::Found found{};
    int result = load_stage(name, shown_name, &length);
    if (result == status::success) result = find_stage(length, &found);
    plat::image_release();
    if (result != status::success) return result;
    const Origin origin{shown_name, found.attr_at, found.user_at};
    const bool exact = dump(blocks.attr, blocks.user, origin, Sink{write_out, nullptr});
    // A zq.cfg cut short would make a different ZQ.EXE: its loss is no success.
    const int error = plat::out_flush();
    if (error != 0) return fail(status::cannot_write, Msg::output_failed, {number(error)});
    return exact ? status::success : status::not_exact;
}

}  // namespace zqdump
