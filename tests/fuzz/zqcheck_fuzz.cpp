// ZQCHECK's two readings over any configuration text: both read it to its end, the findings
// come in file order at lines that the text has, and every message can be written in both
// languages. And removing every line whose findings are all "ignored" or "replaced" (an UP
// line apart) leaves the blocks as they were.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "messages/messages.hpp"
#include "zqcheck/readings.hpp"
#include "tests/fuzz/pieces.hpp"

namespace {

using namespace zqcheck;
using namespace messages;

void check(bool ok) {
    if (!ok) std::abort();
}

using Input = zqfuzz::Pieces;
constexpr auto fill = zqfuzz::Pieces::fill;

struct Order {
    std::uint32_t last_line, lines_in_text, findings;
    std::vector<unsigned> kinds;  // per line, a bit per kind of finding
};

void take(void* context, const Finding& f) {
    Order& o = *static_cast<Order*>(context);
    check(f.line >= o.last_line && f.line >= 1 && f.line <= o.lines_in_text);
    check(f.count <= 4);
    o.last_line = f.line;
    ++o.findings;
    o.kinds[f.line] |= 1u << static_cast<int>(f.kind);
    begin(To::out);
    put_message(message(f.msg), f.args, f.count);
    end_line();
}

Learnt learnt;

bool starts_up_line(const std::uint8_t* line, std::size_t n) {
    std::size_t i = 0, found = 0;
    for (; i < n && found < 2; ++i)
        if (line[i] != '\r') {
            if (line[i] != "UP"[found]) return false;
            ++found;
        }
    return found == 2;
}

// The text without the lines that only ignored or replaced findings concern.
std::vector<std::uint8_t> without_idle_lines(const std::uint8_t* data, std::size_t size, const Order& o) {
    constexpr unsigned idle =
        1u << static_cast<int>(FindingKind::ignored) | 1u << static_cast<int>(FindingKind::replaced);
    std::vector<std::uint8_t> kept;
    std::uint32_t line = 1;
    for (std::size_t from = 0; from < size; ++line) {
        std::size_t end = from;
        while (end < size && data[end++] != '\n') {}
        const unsigned k = o.kinds[line];
        if (k == 0 || (k & ~idle) != 0 || starts_up_line(data + from, end - from))
            kept.insert(kept.end(), data + from, data + end);
        from = end;
    }
    return kept;
}

bool same_blocks(const settings::Blocks& a, const settings::Blocks& b) { return a.attr == b.attr && a.user == b.user; }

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
    Order order{1, lines, 0, std::vector<unsigned>(lines + 1)};
    Tally tally;
    check(report(learnt, b, c, take, &order, &tally) == 0);
    check(tally.lines <= lines && tally.findings == order.findings);

    static settings::Blocks reduced;
    const std::vector<std::uint8_t> kept = without_idle_lines(data, size, order);
    Input rest{kept.data(), kept.size(), 0, 64};
    settings::TextSource d = settings::text_source(fill, &rest);
    settings::reset(reduced);
    check(settings::apply_config(reduced, d) == 0 && same_blocks(reduced, learnt.blocks));
    return 0;
}
