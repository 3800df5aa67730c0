#pragma once
// The console layers' line ends: every LF of a text goes out as CR LF.
#include <cstddef>

namespace plat {

template <typename Put>
inline void put_crlf(const char* bytes, std::size_t count, Put put) {
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == '\n') put('\r');
        put(bytes[i]);
    }
}

}  // namespace plat
