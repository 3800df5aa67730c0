#pragma once
// A configuration text held in memory, handed out in small pieces so that lines cross the
// reader's refills; a read error can be set to strike once a given number of bytes is gone.
#include <string>

#include "settings/reader.hpp"

namespace zqtest {

struct MemText {
    std::string bytes;
    size_t piece = 7;
    size_t fail_at = std::string::npos;
    size_t pos = 0;

    static int fill(void* ctx, std::uint8_t* dst, std::size_t cap, std::size_t* got) {
        auto& m = *static_cast<MemText*>(ctx);
        if (m.pos >= m.fail_at) return 5;
        size_t n = m.bytes.size() - m.pos;
        if (n > cap) n = cap;
        if (n > m.piece) n = m.piece;
        if (m.fail_at != std::string::npos && n > m.fail_at - m.pos) n = m.fail_at - m.pos;
        for (size_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(m.bytes[m.pos + i]);
        m.pos += n;
        *got = n;
        return 0;
    }
    settings::TextSource source() { return settings::text_source(fill, this); }
};

// The configuration stage over a text, on blocks that start from their defaults.
inline int apply_text(const std::string& text, settings::Blocks& b) {
    MemText m{text};
    settings::reset(b);
    settings::TextSource src = m.source();
    return settings::apply_config(b, src);
}

}  // namespace zqtest
