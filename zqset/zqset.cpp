// ZQSET's driver and stages: the configuration stage opens zq.cfg and applies it; the load
// stage reads ZQ.EXE into the image; the locate stage copies the blocks over their markers;
// the store stage writes the two blocks back. The first stage that fails ends the run.
#include "zqset/zqset.hpp"

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"
#include "platform/status.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "settings/reader.hpp"
#include "settings/texts.hpp"

namespace zqset {
namespace {

using settings::Blocks;

constexpr const char* banner[] = {
    "ZQSET.EXE ZQ Configulation utility Ver 1.10\n",
    "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\n",
    "Written by the zqtools authors\n",
    // カレントディレクトリの zq.exe を更新します。
    "\x83\x4a\x83\x8c\x83\x93\x83\x67\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xcc"
    " zq.exe \x82\xf0\x8d\x58\x90\x56\x82\xb5\x82\xdc\x82\xb7\x81\x42\n",
    // よろしいですか？ ( Y / N )
    "\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48 ( Y / N )\n",
};

// 　zq.exe を更新中です。 (it begins with an ideographic space)
constexpr const char* updating =
    "\x81\x40zq.exe \x82\xf0\x8d\x58\x90\x56\x92\x86\x82\xc5\x82\xb7\x81\x42\n";

constexpr const char* cfg_name = "zq.cfg";
constexpr const char* exe_name = "ZQ.EXE";
constexpr const char* open_error = "ZQ.EXE open error\n";
constexpr const char* read_error = "ZQ.EXE read error\n";
constexpr const char* write_error = "ZQ.EXE write error\n";
// ZQ.EXE ファイルサイズ取得エラー
constexpr const char* size_error =
    "ZQ.EXE \x83\x74\x83\x40\x83\x43\x83\x8b\x83\x54\x83\x43\x83\x59\x8e\xe6\x93\xbe\x83\x47"
    "\x83\x89\x81\x5b\n";
// メモリが確保できませんでした。
constexpr const char* memory_error =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42\n";
// The two settings blocks live for the whole run.
Blocks blocks;

// A key byte with a-z raised to upper case; no_key at the end of input.
int read_key() {
    const int c = plat::key_wait();
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

// Yes or no from the keys typed; the end of input says no.
bool answer_is_yes() {
    for (;;) {
        switch (read_key()) {
        case plat::no_key:
        case 0x1B:
        case 'N':
            return false;
        case 0x0D:
        case 'Y':
            return true;
        default:
            break;  // any other key is ignored
        }
    }
}

int fill_from_file(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got) {
    return plat::file_read(*static_cast<plat::File*>(context), bytes, cap, got);
}

int config_stage() {
    plat::File file;
    if (plat::file_open_read(cfg_name, &file) != 0) return status::cannot_open;
    settings::TextSource src = settings::text_source(fill_from_file, &file);
    const int result = settings::apply_config(blocks, src) == 0 ? status::success : status::cannot_open;
    plat::file_close(file);
    return result;
}

// What the load stage learnt of ZQ.EXE: the file it read, and how much of it.
struct Loaded {
    plat::FileId id;
    std::uint32_t length;
};

int load_stage(Loaded* loaded) {
    plat::File file;
    if (plat::file_open_read(exe_name, &file) != 0) {
        plat::out(open_error);
        return status::cannot_open;
    }
    std::uint32_t size = 0;
    int result = status::success;
    if (plat::file_size(file, &size) != 0 || plat::file_id(file, &loaded->id) != 0) {
        plat::out(size_error);
        result = status::fatal;
    } else if (!plat::image_alloc(size)) {
        plat::out(memory_error);
        result = status::fatal;
    } else if (plat::image_read(file, size, &loaded->length) != 0) {
        plat::out(read_error);
        result = status::read_error;
    }
    plat::file_close(file);
    return result;
}

int locate_stage(std::uint32_t length, settings::Found* found) {
    *found = settings::locate_blocks(blocks, length);
    if (!found->attr) plat::out(settings::attr_missing_text);
    if (!found->user) plat::out(settings::user_missing_text);
    return found->attr && found->user ? status::success : status::cannot_open;
}

// Both blocks in the order of their positions: where one lies inside the other (a marker in
// a copied text), the later copy is the one that the image holds there.
struct Range {
    std::uint32_t at, size;
};

int write_blocks(plat::File file, const settings::Found& found) {
    const bool attr_first = found.attr_at <= found.user_at;
    const Range first = attr_first ? Range{found.attr_at, settings::attr_size} : Range{found.user_at, settings::user_size};
    const Range second = attr_first ? Range{found.user_at, settings::user_size} : Range{found.attr_at, settings::attr_size};
    int error = plat::file_reserve(file, first.at, first.size);
    if (error == 0) error = plat::file_reserve(file, second.at, second.size);
    if (error == 0) error = plat::image_store(file, first.at, first.size);
    if (error == 0) error = plat::image_store(file, second.at, second.size);
    if (error == 0) error = plat::file_flush(file);
    return error;
}

// Only the two block ranges are written, into the file that the load stage read, under a
// lock, with the signals that would end the program held until the data is on disk.
int store_stage(const Loaded& loaded, const settings::Found& found) {
    plat::File file;
    plat::FileId now;
    plat::Lock lock = -1;
    bool opened = plat::file_open_update(exe_name, &file) == 0;
    if (opened && (plat::file_lock(file, nullptr, &lock) != 0 || plat::file_id(file, &now) != 0 || !plat::same_file(now, loaded.id))) {
        plat::file_close(file);
        opened = false;
    }
    if (!opened) {
        plat::lock_release(lock);
        plat::out(open_error);
        plat::image_release();
        return status::cannot_open;
    }
    int error = 0;
    {
        const plat::InterruptsHeld held;
        error = write_blocks(file, found);
        const int closed = plat::file_close(file);
        if (error == 0) error = closed;
        plat::lock_release(lock);
        plat::image_release();
        if (error != 0) plat::out(write_error);
    }
    if (error == 0) return status::success;
    // The status is the error number's low 8 bits; one that reads as 0 must not pass as success.
    return (error & 0xFF) != 0 ? (error & 0xFF) : status::fatal;
}

}  // namespace

int run(int, char**) {
    reset(blocks);
    for (const char* text : banner) plat::out(text);
    if (!answer_is_yes()) return status::declined;
    plat::out(updating);
    Loaded loaded{};
    settings::Found found{};
    int result = config_stage();
    if (result == status::success) result = load_stage(&loaded);
    if (result == status::success) result = locate_stage(loaded.length, &found);
    if (result == status::success) result = store_stage(loaded, found);
    return result;
}

}  // namespace zqset
