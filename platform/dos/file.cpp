// Files through INT 21h handles. DOS matches names without regard to letter case, and
// 3Dh never creates or truncates. Errors are DOS error numbers.
#include "platform/file.hpp"

#include "platform/dos/dos.hpp"

namespace plat {
namespace {

int open_file(const char* name, std::uint16_t access, File* file) {
    dos::Regs r{static_cast<std::uint16_t>(0x3D00 | access), 0, 0, dos::offset_of(name)};
    if (dos::call(r)) return r.ax;
    *file = r.ax;
    return 0;
}

}  // namespace

// DOS matches names itself: the name is the one to show.
void file_resolve(const char* name, char* found, std::size_t cap) {
    if (cap == 0) return;
    std::size_t i = 0;
    for (; name[i] && i + 1 < cap; ++i) found[i] = name[i];
    found[i] = 0;
}

int file_open_read(const char* name, File* file) { return open_file(name, 0, file); }
int file_open_update(const char* name, File* file) { return open_file(name, 2, file); }

int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    std::size_t done = 0;
    while (done < count) {
        const std::size_t left = count - done;
        const std::uint16_t want = left < 0xFFF0 ? static_cast<std::uint16_t>(left) : 0xFFF0;
        dos::Regs r{0x3F00, static_cast<std::uint16_t>(file), want, dos::offset_of(bytes + done)};
        if (dos::call(r)) return r.ax;
        if (r.ax == 0) break;
        done += r.ax;
    }
    *got = done;
    return 0;
}

int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    const int error = dos::seek(file, pos);
    return error != 0 ? error : file_read(file, bytes, count, got);
}

int file_size(File file, std::uint32_t* size) {
    const auto handle = static_cast<std::uint16_t>(file);
    dos::Regs r{0x4202, handle, 0, 0};
    if (dos::call(r)) return r.ax;
    const std::uint32_t end = static_cast<std::uint32_t>(r.dx) << 16 | r.ax;
    r = dos::Regs{0x4200, handle, 0, 0};
    if (dos::call(r)) return r.ax;
    *size = end;
    return 0;
}

// Commit (68h) needs DOS 3.3; an older DOS says "invalid function" (1), and there the
// close that follows writes the file's buffers out.
int file_flush(File file) {
    dos::Regs r{0x6800, static_cast<std::uint16_t>(file), 0, 0};
    if (dos::call(r) && r.ax != 1) return r.ax;
    return 0;
}

// DOS has no inodes: the size is what tells.
int file_id(File file, FileId* id) { return file_size(file, &id->size); }
bool same_file(const FileId& a, const FileId& b) { return a.size == b.size; }

// The open's sharing mode keeps other programs out.
int file_lock(File) { return 0; }

// DOS says that a disk is full only when a write falls short.
int file_reserve(File, std::uint32_t, std::uint32_t) { return 0; }

// 2: file not found, 3: path not found.
bool file_missing(int error) { return error == 2 || error == 3; }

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

int file_close(File file) {
    dos::Regs r{0x3E00, static_cast<std::uint16_t>(file), 0, 0};
    return dos::call(r) ? r.ax : 0;
}

}  // namespace plat
