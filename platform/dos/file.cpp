// Files on DOS: what needs no INT 21h call. The calls are in file.S.
#include "platform/file.hpp"

#include "platform/dos/dos.hpp"

namespace plat {

// DOS matches names itself, without regard to letter case: the name is the one to show.
void file_resolve(const char* name, char* found, std::size_t cap) {
    if (cap == 0) return;
    std::size_t i = 0;
    for (; name[i] && i + 1 < cap; ++i) found[i] = name[i];
    found[i] = 0;
}

// DOS matches every name without regard to letter case.
int file_open_exact(const char* name, File* file) { return file_open_read(name, file); }

// DOS has no inodes: the size and the time of the last write (5700h: CX the time, DX the
// date, to two seconds) are what tell.
// Only these two parts are set and compared.
int file_id(File file, FileId* id) {
    dos::Regs r{0x5700, static_cast<std::uint16_t>(file), 0, 0};
    if (dos::call(r)) return r.ax;
    id->modified.seconds = static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
    return file_size(file, &id->size);
}
bool same_file(const FileId& a, const FileId& b) {
    return a.size == b.size && a.modified.seconds == b.modified.seconds;
}

// The opens' sharing modes keep other programs out.
int file_lock(File, void (*)(), Lock* lock) {
    *lock = -1;
    return 0;
}
void lock_release(Lock) {}

// DOS says that a disk is full only when a write falls short.
int file_reserve(File, std::uint32_t, std::uint32_t) { return 0; }

// 2: file not found, 3: path not found.
bool file_missing(int error) { return error == 2 || error == 3; }

// DOS keeps one case of every name.
std::size_t file_case_variants(const char*, char* text, std::size_t cap) {
    if (cap > 0) text[0] = 0;
    return 0;
}

// DOS programs give DOS's error number (error_text).
Reason error_reason(int) { return Reason::other; }

void error_text(int error, char* text, std::size_t cap) {
    char digits[6];
    std::size_t n = 0;
    auto v = static_cast<unsigned>(error) & 0xFFFF;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    constexpr const char* word = "error ";
    std::size_t i = 0;
    for (std::size_t k = 0; word[k] && i + 1 < cap; ++k) text[i++] = word[k];
    while (n > 0 && i + 1 < cap) text[i++] = digits[--n];
    if (cap > 0) text[i] = 0;
}

}  // namespace plat
