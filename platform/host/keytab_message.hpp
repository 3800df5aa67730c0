#pragma once
// The one line that explains why the key table could not be used, as every host layer
// writes it (the catalog's keytab texts, in English on every system): the layer gives the
// host's own words for the system's error number and its own names.
#include <cstddef>
#include <span>

#include "platform/keyassign.hpp"

namespace plat::keytab {

struct FailureNames {
    const char* program;   // padmode, zqset, zqcode
    const char* path;      // the table's name as chosen
    const char* variable;  // the environment variable that gave it (no place: the usual one)
    const char* system;    // the system's words for the result's error number
};

// Writes the line, with its LF, into line (cut to fit, NUL-terminated); with defaults, the
// line of a key reader that goes on with PC-98 MS-DOS's keys.
void failure_line(const KeyResult& result, const FailureNames& names, bool defaults, std::span<char> line);

}  // namespace plat::keytab
