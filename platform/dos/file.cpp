// Files through INT 21h handles. DOS matches names without regard to letter case. Errors
// are DOS error numbers.
#include "platform/file.hpp"

#include "platform/dos/dos.hpp"

namespace plat {
namespace {

// Opens with access and sharing mode in one byte (3Dh never creates or truncates).
int open_mode(const char* name, std::uint8_t mode, File* file) {
    dos::Regs r{static_cast<std::uint16_t>(0x3D00 | mode), 0, 0, dos::offset_of(name)};
    if (dos::call(r)) return r.ax;
    *file = r.ax;
    return 0;
}

// The sharing mode keeps other programs from changing the file while it is read, and from
// opening it at all while it is updated. A DOS that knows no sharing modes, or one without
// SHARE, may refuse them ("invalid function" or "invalid access"): there the file is opened
// in compatibility mode.
int open_file(const char* name, std::uint8_t access, std::uint8_t sharing, File* file) {
    const int error = open_mode(name, access | sharing, file);
    return error == 1 || error == 12 ? open_mode(name, access, file) : error;
}

constexpr std::uint8_t deny_all = 0x10, deny_write = 0x20;

}  // namespace

// DOS matches names itself: the name is the one to show.
void file_resolve(const char* name, char* found, std::size_t cap) {
    if (cap == 0) return;
    std::size_t i = 0;
    for (; name[i] && i + 1 < cap; ++i) found[i] = name[i];
    found[i] = 0;
}

int file_open_read(const char* name, File* file) { return open_file(name, 0, deny_write, file); }
int file_open_update(const char* name, File* file) { return open_file(name, 2, deny_all, file); }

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

int file_close(File file) {
    dos::Regs r{0x3E00, static_cast<std::uint16_t>(file), 0, 0};
    return dos::call(r) ? r.ax : 0;
}

}  // namespace plat
