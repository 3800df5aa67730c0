#pragma once
// ZQCHECK's two readings of a configuration text, over any text source: the first learns how
// the whole text leaves the blocks, the second judges every piece in file order.
#include <cstdint>

#include "settings/reader.hpp"
#include "zqcheck/findings.hpp"

namespace zqcheck {

struct Learnt {
    settings::Blocks blocks;  // as the text leaves them
    Owners owners;
    settings::Count end_line;  // the line of a 0x1A byte that bytes other than blanks follow; 0: none
};

// The first reading. Returns 0 when the text was read to its end, 1 when a read failed.
int learn(settings::TextSource& src, Learnt& learnt);

struct Tally {
    settings::Count lines;       // the physical lines read
    settings::Count directives;  // the directive pieces that stored a value
    settings::Count findings;
    bool utf8;  // a line is UTF-8 text
    bool bom;   // the text begins with a byte order mark
};

using Sink = void (*)(void* context, const Finding& f);

// The second reading: every finding to the sink, in file order. Both sources read the same
// text as the first reading from its start; `ahead` runs one physical line ahead to measure
// the lines. Returns 0, or 1 when a read failed.
int report(const Learnt& learnt, settings::TextSource& src, settings::TextSource& ahead, Sink sink, void* context,
           Tally* tally);

}  // namespace zqcheck
