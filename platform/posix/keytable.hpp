#pragma once
// Where the key table is on a POSIX host and how it is read: shared by PADMODE's update
// (keyassign.cpp) and the key reader of ZQSET and ZQCODE (keyboard.cpp).
#include <limits.h>
#include <stddef.h>
#include <sys/stat.h>

#include <span>

#include "platform/keyassign.hpp"

namespace plat::host {

constexpr size_t temp_suffix = 7;  // ".XXXXXX": the new table is made beside the old one

enum class PathSource : unsigned char { keytab_variable, state_home, home };

struct TablePath {
    char name[PATH_MAX];
    PathSource source;
};

// $PADMODE_KEYTAB; when that is unset or empty $XDG_STATE_HOME/zq/keytab for an absolute
// XDG_STATE_HOME, else $HOME/.local/state/zq/keytab. The name leaves room for the
// temporary file's suffix. A failure is KeyAction::name: no place, or the name too long.
KeyResult choose_table_path(TablePath& path);

// The table as read: whether there was one, its status, and its text.
struct TableFile {
    bool exists;
    struct stat st;
    size_t size;
};

// Reads the table at path into text (which holds one byte more than a table may have).
// Only a regular file is a table, of at most keytab::size_limit bytes; a missing file is
// an empty table that does not exist. follow: a symlink at path is followed (else refused).
KeyResult read_table(const char* path, bool follow, std::span<char> text, TableFile& file);

// The one line that says why the table at path could not be used, from program (the
// host's own bytes: never converted); with defaults, that the default keys are used.
void report_table(const char* program, const KeyResult& result, const TablePath& path, bool defaults);

}  // namespace plat::host
