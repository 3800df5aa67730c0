#pragma once
// ZQDUMP's logic: the zq.cfg that makes ZQSET write a given pair of blocks again. It does no
// I/O of its own: the text goes out through a callback, line by line, LF line ends.
#include <cstddef>
#include <cstdint>

#include "settings/blocks.hpp"

namespace zqdump {

// Where the blocks were read, for the comment lines at the top of the text.
struct Origin {
    const char* exe_name;
    std::uint32_t attr_at, user_at;
};

struct Sink {
    void (*write)(void* context, const char* bytes, std::size_t count);
    void* context;
};

// Writes the text and says whether it is exact: whether ZQSET, reading it from a file with
// the line ends that the console writes, makes exactly these blocks. When it is not, the
// text comes as near as it can and names each field that differs in a comment at its top.
bool dump(const settings::AttrBlock& attr, const settings::UserBlock& user, const Origin& origin,
          const Sink& sink);

}  // namespace zqdump
