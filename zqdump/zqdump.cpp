// ZQDUMP's stages: load the EXE into the image as ZQSET's load stage does, find the two
// blocks where ZQSET would put them, copy them out, and write the zq.cfg that makes them.
#include "zqdump/zqdump.hpp"

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/status.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "settings/texts.hpp"
#include "zqdump/dump.hpp"
#include "zqdump/line.hpp"

namespace zqdump {
namespace {

struct Message {
    const char* english;
    const char* japanese;  // Shift-JIS
};

constexpr Message usage = {"usage: ZQDUMP [EXE] > zq.cfg\n",
                           // 使い方: ZQDUMP [EXE] > zq.cfg
                           "\x8e\x67\x82\xa2\x95\xfb: ZQDUMP [EXE] > zq.cfg\n"};
// After the file's name.
constexpr Message cannot_open = {": cannot be opened",
                                 // を開けません
                                 " \x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1"};
constexpr Message no_size = {": its size cannot be learnt",
                             // のファイルサイズを取得できません
                             " \x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x83\x54\x83\x43\x83\x59\x82\xf0"
                             "\x8e\xe6\x93\xbe\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"};
constexpr Message no_memory = {": not enough memory to read it",
                               // を読み込むメモリが足りません
                               " \x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xde\x83\x81\x83\x82\x83\x8a\x82\xaa"
                               "\x91\xab\x82\xe8\x82\xdc\x82\xb9\x82\xf1"};
constexpr Message cannot_read = {": cannot be read",
                                 // を読み込めません
                                 " \x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"};
constexpr Message output_failed = {"standard output cannot be written",
                                   // 標準出力に書き込めません
                                   "\x95\x57\x8f\x80\x8f\x6f\x97\xcd\x82\xc9\x8f\x91\x82\xab\x8d\x9e"
                                   "\x82\xdf\x82\xdc\x82\xb9\x82\xf1"};
constexpr Message error_number = {" (error ",
                                  // (エラー
                                  " (\x83\x47\x83\x89\x81\x5b "};

constexpr const char* default_exe = "ZQ.EXE";
constexpr const char* terminal_note =
    "; at a terminal, control bytes but TAB are shown as \\xNN (not when redirected)\n";

settings::Blocks blocks;
char found_name[256];  // the default name as found

const char* in_language(const Message& m) { return plat::user_is_japanese() ? m.japanese : m.english; }

// One line on standard error: the file, what failed, and the system's error number if any.
int fail(const char* name, const Message& what, int error, int result = status::unreadable) {
    if (name) plat::err_host_bytes(name, plat::text_length(name));  // the host's bytes, whole
    plat::err(in_language(what));
    if (error != 0) {
        Line number{};
        put_decimal(number, static_cast<std::uint32_t>(error));
        plat::err(in_language(error_number));
        plat::err_bytes(number.bytes, number.size);
        plat::err(")");
    }
    plat::err("\n");
    return result;
}

// The whole file into the image, with the memory rules of ZQSET's load stage; the messages
// name the file as it was found.
int load_stage(const char* name, bool given, std::uint32_t* length) {
    plat::File file;
    const int opened = given ? plat::file_open_exact(name, &file) : plat::file_open_read(name, &file);
    if (opened != 0) return fail(name, cannot_open, opened);
    std::uint32_t size = 0;
    int result = status::success;
    int error = plat::file_size(file, &size);
    if (error != 0) result = fail(name, no_size, error);
    else if (!plat::image_alloc(size)) result = fail(name, no_memory, 0);
    else if ((error = plat::image_read(file, size, length)) != 0) result = fail(name, cannot_read, error);
    plat::file_close(file);
    return result;
}

// The first occurrence of each marker with room for its block, as ZQSET finds them.
int find_stage(std::uint32_t length, settings::Found* found) {
    *found = settings::find_blocks(length);
    if (!found->attr) plat::err(settings::attr_missing_text);
    if (!found->user) plat::err(settings::user_missing_text);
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
    if (argc > 2) {
        plat::err(in_language(usage));
        return status::fatal;
    }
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
    if (error != 0) return fail(nullptr, output_failed, error, status::cannot_write);
    return exact ? status::success : status::not_exact;
}

}  // namespace zqdump
