/*
 * Reads ZQ.EXE into a memory image, overwrites two marked places there with the settings blocks,
 * and writes the image back to the same file. The stages share that image and image_length, so
 * they depend on the order load, locate, store, each after a 0 from the one before. The file on
 * disk stays unchanged until the store stage, which releases the image on each of its paths.
 */
#include "zqset/patcher.hpp"

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"

namespace zqset {
namespace {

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
// 各種属性エリアが ZQ.EXE 内に見つかりませんでした．
constexpr const char* attr_missing =
    "\x8a\x65\x8e\xed\x91\xae\x90\xab\x83\x47\x83\x8a\x83\x41\x82\xaa ZQ.EXE \x93\xe0\x82\xc9"
    "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x44\n";
// ユーザ定義プログラムバッファが ZQ.EXE 内に見つかりませんでした．
constexpr const char* user_missing =
    "\x83\x86\x81\x5b\x83\x55\x92\xe8\x8b\x60\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x6f"
    "\x83\x62\x83\x74\x83\x40\x82\xaa ZQ.EXE \x93\xe0\x82\xc9\x8c\xa9\x82\xc2\x82\xa9\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x44\n";

// Set by image_read in the load stage; it bounds the marker search and is the number of bytes
// written back.
std::uint32_t image_length = 0;

struct Target {
    const std::uint8_t* marker;
    std::size_t marker_size;
    const std::uint8_t* block;
    std::uint32_t block_size;
};

// Needs p < length, because the unsigned length - p would wrap otherwise. The room test comes
// before the copy: with length 1000 and p 900, a block of 200 bytes is refused, since only 100
// remain.
bool copy_if_marker(const Target& t, std::uint32_t p, std::uint32_t length) {
    if (plat::image_byte(p) != t.marker[0] || t.block_size > length - p) return false;
    if (!plat::image_equal(p, t.marker, t.marker_size)) return false;
    plat::image_copy_in(p, t.block, t.block_size);
    return true;
}

}  // namespace

Found locate_blocks(const Blocks& blocks, std::uint32_t length) {
    const Target targets[2] = {
        {attr_marker.data(), attr_marker.size(), blocks.attr.data(), attr_size},
        {user_marker.data(), user_marker.size(), blocks.user.data(), user_size},
    };
    bool found[2] = {false, false};
    // Candidates start with a marker's first two bytes; a found marker's pair gives way to the
    // other one's. The search resumes behind each candidate, so it reads the image as patched.
    const std::uint8_t* pair[2] = {targets[0].marker, targets[1].marker};
    for (std::uint32_t p = 0;; ++p) {
        p = plat::image_find_pair(p, length, pair[0], pair[1]);
        if (p >= length) break;
        // Both markers are tried at each candidate, as the pair search does not tell which one
        // matched. The found flags leave later occurrences of a copied block's marker alone.
        for (int m = 0; m < 2; ++m)
            if (!found[m] && copy_if_marker(targets[m], p, length)) found[m] = true;
        if (found[0] && found[1]) break;
        if (found[0]) pair[0] = pair[1];
        if (found[1]) pair[1] = pair[0];
    }
    return Found{found[0], found[1]};
}

int load_stage(Blocks&) {
    plat::File file;
    if (plat::file_open_read(exe_name, &file) != 0) {
        plat::out(open_error);
        return 1;
    }
    std::uint32_t size = 0;
    if (plat::file_size(file, &size) != 0) {
        plat::out(size_error);
        plat::file_close(file);
        // Ends the process here instead of returning a status, so the file is closed first.
        plat::exit_now(255);
    }
    if (!plat::image_alloc(size)) {
        plat::out(memory_error);
        plat::file_close(file);
        plat::exit_now(255);
    }
    int result = 0;
    if (plat::image_read(file, size, &image_length) != 0) {
        plat::out(read_error);
        result = 2;
    }
    plat::file_close(file);
    return result;
}

// The two tests are independent, so one run can report both markers missing. A block that was
// found is already in the image even when the result is 1.
int locate_stage(Blocks& blocks) {
    const Found found = locate_blocks(blocks, image_length);
    if (!found.attr) plat::out(attr_missing);
    if (!found.user) plat::out(user_missing);
    return found.attr && found.user ? 0 : 1;
}

int store_stage(Blocks&) {
    plat::File file;
    if (plat::file_open_update(exe_name, &file) != 0) {
        plat::out(open_error);
        plat::image_release();
        return 1;
    }
    // The first error wins: flush runs only after a good write, while close runs regardless and
    // its error counts only if nothing failed earlier. An error of 5 returns 5; 256 has low bits
    // of 0 and returns 255.
    int error = plat::image_write(file, image_length);
    if (error == 0) error = plat::file_flush(file);
    const int closed = plat::file_close(file);
    if (error == 0) error = closed;
    plat::image_release();
    if (error == 0) return 0;
    plat::out(write_error);
    // The status is the error number's low 8 bits; one that reads as 0 must not pass as success.
    return (error & 0xFF) != 0 ? (error & 0xFF) : 255;
}

}  // namespace zqset
