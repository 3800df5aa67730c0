// Files on DOS: what needs no INT 21h call. The calls are in file.S.
#include "platform/file.hpp"

namespace plat {

// DOS matches names itself, without regard to letter case: the name is the one to show.
void file_resolve(const char* name, char* found, std::size_t cap) {
    if (cap == 0) return;
    std::size_t i = 0;
    for (; name[i] && i + 1 < cap; ++i) found[i] = name[i];
    found[i] = 0;
}

// DOS has no inodes: the size is what tells.
int file_id(File file, FileId* id) { return file_size(file, &id->size); }
bool same_file(const FileId& a, const FileId& b) { return a.size == b.size; }

// The open's sharing mode keeps other programs out.
int file_lock(File) { return 0; }

// DOS says that a disk is full only when a write falls short.
int file_reserve(File, std::uint32_t, std::uint32_t) { return 0; }

}  // namespace plat
