// ZQCHECK's two readings over any configuration text: both read it to its end, the findings
// come in file order at lines that the text has, each with the arguments its message takes,
// and every message can be written in both languages.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "zqcheck/messages.hpp"
#include "zqcheck/readings.hpp"

namespace {

using namespace zqcheck;

void check(bool ok) {
    if (!ok) std::abort();
}

struct Input {
    const std::uint8_t* data;
    std::size_t size, pos, piece;
};

int fill(void* ctx, std::uint8_t* dst, std::size_t cap, std::size_t* got) {
    Input& in = *static_cast<Input*>(ctx);
    std::size_t n = in.size - in.pos;
    if (n > cap) n = cap;
    if (n > in.piece) n = in.piece;
    for (std::size_t i = 0; i < n; ++i) dst[i] = in.data[in.pos + i];
    in.pos += n;
    *got = n;
    return 0;
}

struct Order {
    std::uint32_t last_line, lines_in_text, findings;
};

void take(void* context, const Finding& f) {
    Order& o = *static_cast<Order*>(context);
    check(f.line >= o.last_line && f.line >= 1 && f.line <= o.lines_in_text);
    check(f.count <= 4);
    o.last_line = f.line;
    ++o.findings;
    begin(To::out);
    put_message(f.msg, f.args, f.count);
    end_line();
}

Learnt learnt;

}  // namespace

// The messages go to standard output, which the fuzzer does not need to see.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t lines = 1;
    for (std::size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    // Pieces of varying size cross the refills, differently in each reading.
    Input first{data, size, 0, 1 + size % 13}, second{data, size, 0, 1 + size % 7}, ahead{data, size, 0, 256};
    settings::TextSource a = settings::text_source(fill, &first);
    check(learn(a, learnt) == 0);
    settings::TextSource b = settings::text_source(fill, &second), c = settings::text_source(fill, &ahead);
    use_japanese(size % 2 == 1);
    Order order{1, lines, 0};
    Tally tally;
    check(report(learnt, b, c, take, &order, &tally) == 0);
    check(tally.lines <= lines && tally.findings == order.findings);
    return 0;
}
