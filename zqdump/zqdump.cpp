// ZQDUMP's stages: load the EXE into the image as ZQSET's load stage does, find the two
// blocks where ZQSET would put them, copy them out, and write the zq.cfg that makes them.
#include "zqdump/zqdump.hpp"

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/status.hpp"
#include "po/texts.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "zqdump/dump.hpp"
#include "zqdump/line.hpp"

namespace zqdump {
namespace {

using texts::zqdump::Msg;

constexpr const char* default_exe = "ZQ.EXE";

settings::Blocks blocks;
char shown_name[128];

const char* in_language(Msg m) {
    const texts::Message& t = texts::zqdump::message(m);
    return plat::user_is_japanese() ? t.ja : t.en;
}

// One line on standard error: the file, what failed, and the system's error number if any.
int fail(const char* name, Msg what, int error, int result = status::unreadable) {
    if (name) plat::err(name);
    plat::err(in_language(what));
    if (error != 0) {
        Line number{};
        put_decimal(number, static_cast<std::uint32_t>(error));
        plat::err(in_language(Msg::error_number));
        plat::err_bytes(number.bytes, number.size);
        plat::err(")");
    }
    plat::err("\n");
    return result;
}

// The whole file into the image, with the memory rules of ZQSET's load stage; the messages
// name the file as it was found.
int load_stage(const char* name, const char* shown, std::uint32_t* length) {
    plat::File file;
    const int opened = plat::file_open_read(name, &file);
    if (opened != 0) return fail(shown, Msg::cannot_open, opened);
    std::uint32_t size = 0;
    int result = status::success;
    int error = plat::file_size(file, &size);
    if (error != 0) result = fail(shown, Msg::no_size, error);
    else if (!plat::image_alloc(size)) result = fail(shown, Msg::no_memory, 0);
    else if ((error = plat::image_read(file, size, length)) != 0) result = fail(shown, Msg::cannot_read, error);
    plat::file_close(file);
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
    if (argc > 2) {
        plat::err(in_language(Msg::usage));
        return status::fatal;
    }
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
    if (error != 0) return fail(nullptr, Msg::output_failed, error, status::cannot_write);
    return exact ? status::success : status::not_exact;
}

}  // namespace zqdump
