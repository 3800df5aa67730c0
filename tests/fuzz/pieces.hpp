#pragma once
// A fuzzer's input as a configuration text, handed out in pieces of a set size so that
// lines cross the reader's refills.
#include <cstddef>
#include <cstdint>

namespace zqfuzz {

struct Pieces {
    const std::uint8_t* data;
    std::size_t size, pos, piece;

    static int fill(void* ctx, std::uint8_t* dst, std::size_t cap, std::size_t* got) {
        Pieces& in = *static_cast<Pieces*>(ctx);
        std::size_t n = in.size - in.pos;
        if (n > cap) n = cap;
        if (n > in.piece) n = in.piece;
        for (std::size_t i = 0; i < n; ++i) dst[i] = in.data[in.pos + i];
        in.pos += n;
        *got = n;
        return 0;
    }
};

}  // namespace zqfuzz
