// ZQSET's driver and stages: the configuration stage opens zq.cfg and applies it; the load
// stage reads ZQ.EXE into the image; the locate stage copies the blocks over their markers;
// the store stage writes the two blocks back. The first stage that fails ends the run.
#include "zqset/zqset.hpp"

#include <algorithm>

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"
#include "po/texts.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"
#include "settings/reader.hpp"

namespace zqset {
namespace {

using settings::Blocks;

// ZQSET shows the Japanese texts of the catalog on every system, but for its lines about
// another program's lock and a write that could not be undone, which follow the user's
// language as ZQCHECK's messages do.
using texts::zqset::Msg;
constexpr const char* text(Msg m) { return texts::zqset::message(m).ja; }
const char* in_language(Msg m) {
    const texts::Message& t = texts::zqset::message(m);
    return plat::user_is_japanese() ? t.ja : t.en;
}

constexpr const char* banner[] = {text(Msg::title), text(Msg::credit_1), text(Msg::credit_2), text(Msg::will_update),
                                  text(Msg::confirm)};

constexpr const char* cfg_name = "zq.cfg";
constexpr const char* exe_name = "ZQ.EXE";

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
    if (plat::file_open_read(cfg_name, &file) != 0) return status::no_config;
    settings::TextSource src = settings::text_source(fill_from_file, &file);
    const int result = settings::apply_config(blocks, src) == 0 ? status::success : status::no_config;
    plat::file_close_unwritten(file);
    return result;
}

// What the load stage learnt of ZQ.EXE: the file it read, and how much of it. The lock
// taken before the load is held until the store has ended.
struct Loaded {
    plat::FileId id;
    std::uint32_t length;
    plat::Lock lock;
};

// Called when the lock is not free: what is written so far goes out before the wait (as
// everywhere in ZQSET, a failure of the output is not examined).
void say_waiting() {
    static_cast<void>(plat::out_flush());
    plat::err(in_language(Msg::in_use));
}

int load_stage(Loaded* loaded) {
    plat::File file;
    if (plat::file_open_read(exe_name, &file) != 0) {
        plat::out(text(Msg::open_error));
        return status::open_error;
    }
    if (plat::file_lock(file, say_waiting, &loaded->lock) != 0) {
        plat::file_close_unwritten(file);
        plat::out(text(Msg::open_error));
        return status::open_error;
    }
    std::uint32_t size = 0;
    int result = status::success;
    if (plat::file_size(file, &size) != 0 || plat::file_id(file, &loaded->id) != 0) {
        plat::out(text(Msg::size_error));
        result = status::no_size;
    } else if (!plat::image_alloc(size)) {
        plat::out(text(Msg::memory_error));
        result = status::no_memory;
    } else if (plat::image_read(file, size, &loaded->length) != 0) {
        plat::out(text(Msg::read_error));
        result = status::read_error;
    }
    plat::file_close_unwritten(file);
    return result;
}

int locate_stage(std::uint32_t length, settings::Found* found) {
    *found = settings::locate_blocks(blocks, length);
    if (!found->attr) plat::out(text(Msg::attr_missing));
    if (!found->user) plat::out(text(Msg::user_missing));
    return found->attr && found->user ? status::success : status::marker_missing;
}

// A block's range of ZQ.EXE, and the bytes that the file holds there before the store.
struct BlockRange : settings::Range {
    std::uint8_t* old;
};

std::uint8_t old_bytes[settings::attr_size + settings::user_size];

// Both blocks in the order of their positions: where one lies inside the other (a marker in
// a copied text), the later copy is the one that the image holds there.
void block_ranges(const settings::Found& found, BlockRange ranges[2]) {
    const BlockRange attr{{found.attr_at, settings::attr_size}, old_bytes};
    const BlockRange user{{found.user_at, settings::user_size}, old_bytes + settings::attr_size};
    const bool attr_first = found.attr_at <= found.user_at;
    ranges[0] = attr_first ? attr : user;
    ranges[1] = attr_first ? user : attr;
}

// The file's bytes in a range now, when a roll-back checks what a failed write changed.
std::uint8_t now_bytes[settings::user_size];

bool holds_old_bytes(plat::File file, const BlockRange& r) {
    std::size_t got = 0;
    return plat::file_read_at(file, r.at, now_bytes, r.size, &got) == 0 && got == r.size &&
           std::equal(now_bytes, now_bytes + r.size, r.old);
}

// Puts back the old bytes of each range whose write has begun and that no longer holds them
// (a write that failed may have written part of its range, or nothing), through the image,
// which is not needed any more; false when that fails too.
bool roll_back(plat::File file, const BlockRange ranges[2], int begun) {
    bool put_back = false;
    for (int i = begun - 1; i >= 0; --i) {
        if (holds_old_bytes(file, ranges[i])) continue;
        plat::image_copy_in(ranges[i].at, ranges[i].old, ranges[i].size);
        if (plat::image_store(file, ranges[i].at, ranges[i].size) != 0) return false;
        put_back = true;
    }
    return !put_back || plat::file_flush(file) == 0;
}

// The bytes that the file holds in both ranges before the store, for a roll-back.
bool read_old_bytes(plat::File file, const BlockRange ranges[2]) {
    for (int i = 0; i < 2; ++i) {
        std::size_t got = 0;
        if (plat::file_read_at(file, ranges[i].at, ranges[i].old, ranges[i].size, &got) != 0 || got != ranges[i].size)
            return false;
    }
    return true;
}

// Room for both ranges first, so that a full disk changes nothing; a write that fails all
// the same has its range and the one before put back.
int write_blocks(plat::File file, const BlockRange ranges[2]) {
    int error = plat::file_reserve(file, ranges[0].at, ranges[0].size);
    if (error == 0) error = plat::file_reserve(file, ranges[1].at, ranges[1].size);
    int begun = 0;  // ranges whose write has begun
    while (error == 0 && begun < 2) {
        error = plat::image_store(file, ranges[begun].at, ranges[begun].size);
        ++begun;
    }
    const bool stored = error == 0;
    if (stored) error = plat::file_flush(file);
    if (error != 0) plat::out(text(Msg::write_error));
    if (!stored && !roll_back(file, ranges, begun)) plat::out(in_language(Msg::half_updated));
    return error;
}

// A write error's status is its number, low 8 bits, unless those read as a status that says
// something else (that ZQ.EXE was updated, or not written at all): EPERM's 1, ENOENT's 2.
int write_status(int error) {
    const int low = error & 0xFF;
    switch (low) {
    case status::success:
    case status::open_error:  // and the other statuses of 1
    case status::read_error:
    case status::declined:
    case status::no_memory:  // and no_size
        return status::write_failed;
    default:
        return low;
    }
}

// Only the two block ranges are written, into the file that the load stage read, unchanged
// since, with the signals that would end the program held until the data is on disk.
int store_stage(const Loaded& loaded, const settings::Found& found) {
    plat::File file;
    plat::FileId now;
    BlockRange ranges[2];
    block_ranges(found, ranges);
    if (plat::file_open_update(exe_name, &file) != 0) {
        plat::out(text(Msg::open_error));
        plat::image_release();
        return status::open_error;
    }
    int result = status::success;
    if (plat::file_id(file, &now) != 0 || !plat::same_file(now, loaded.id)) {
        plat::out(text(Msg::open_error));
        result = status::open_error;
    } else if (!read_old_bytes(file, ranges)) {
        plat::out(text(Msg::read_error));
        result = status::read_error;
    } else {
        const plat::InterruptsHeld held;
        int error = write_blocks(file, ranges);
        const int closed = plat::file_close(file);
        if (error == 0 && closed != 0) plat::out(text(Msg::write_error));
        if (error == 0) error = closed;
        plat::image_release();
        return error == 0 ? status::success : write_status(error);
    }
    plat::file_close_unwritten(file);
    plat::image_release();
    return result;
}

}  // namespace

int run(int, char**) {
    reset(blocks);
    for (const char* text : banner) plat::out(text);
    const bool yes = answer_is_yes();
    plat::keys_end();
    if (!yes) return status::declined;
    plat::out(text(Msg::updating));
    Loaded loaded{{}, 0, -1};
    settings::Found found{};
    int result = config_stage();
    if (result == status::success) result = load_stage(&loaded);
    if (result == status::success) result = locate_stage(loaded.length, &found);
    if (result == status::success) result = store_stage(loaded, found);
    plat::lock_release(loaded.lock);
    return result;
}

}  // namespace zqset
