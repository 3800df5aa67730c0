// ZQCHECK's second reading over a text too large to write to a disk in a test: one line
// longer than 4 GiB, generated as it is read, whose length is counted in 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/memsource.hpp"
#include "zqcheck/readings.hpp"

namespace {

using zqcheck::Finding;

// "SA 1", then spaces up to `length` bytes, then LF: the line is that long with its LF.
struct LongLine {
    std::uint64_t length;
    std::uint64_t pos = 0;

    static int fill(void* ctx, std::uint8_t* dst, std::size_t cap, std::size_t* got) {
        auto& g = *static_cast<LongLine*>(ctx);
        const std::uint64_t left = g.length - g.pos;
        const std::size_t n = left < cap ? static_cast<std::size_t>(left) : cap;
        memset(dst, ' ', n);
        if (g.pos == 0 && n >= 4) memcpy(dst, "SA 1", 4);
        if (n > 0 && g.pos + n == g.length) dst[n - 1] = '\n';
        g.pos += n;
        *got = n;
        return 0;
    }
};

std::vector<Finding> findings;
void keep(void*, const Finding& f) { findings.push_back(f); }

// Split as a line of 4 GiB + 790 bytes, not of 790; its pieces after the first are blank.
// The first reading learns from the same line cut short: its pieces after the first write
// nothing, so it learns the same.
TEST(ZqcheckCounts, LineLongerThan4GiB) {
    constexpr std::uint64_t length = (std::uint64_t{1} << 32) + 790;
    static zqcheck::Learnt learnt;
    zqtest::MemText short_line{"SA 1" + std::string(200, ' ') + "\n"};
    settings::TextSource src = short_line.source();
    ASSERT_EQ(zqcheck::learn(src, learnt), 0);
    LongLine second{length}, ahead{length};
    settings::TextSource a = settings::text_source(LongLine::fill, &second);
    settings::TextSource b = settings::text_source(LongLine::fill, &ahead);
    zqcheck::Tally tally{};
    findings.clear();
    ASSERT_EQ(zqcheck::report(learnt, a, b, keep, nullptr, &tally), 0);
    ASSERT_EQ(findings.size(), 1u);
    const Finding& split = findings[0];
    EXPECT_EQ(split.kind, zqcheck::FindingKind::split);
    EXPECT_EQ(split.line, 1u);
    ASSERT_EQ(split.count, 2u);
    EXPECT_EQ(split.args[0].number, length);
    EXPECT_EQ(split.args[1].number, (length + 78) / 79 - 1) << "pieces after the first";
    EXPECT_EQ(tally.lines, 1u);
    EXPECT_EQ(tally.directives, 1u);
}

}  // namespace
