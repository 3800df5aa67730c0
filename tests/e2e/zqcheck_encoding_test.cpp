// ZQCHECK on the encodings it meets, through the built program: random valid Shift-JIS lines
// are seldom taken for UTF-8 (the rate is printed), their UTF-8 forms always are, and every
// double-byte pair is quoted as itself exactly when it is a character that shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "tests/cases/zqcheck_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/support/encoding.hpp"

namespace {

using namespace zqtest;
using S = std::string;

// The double-byte characters of CP932 as iconv reads them, but for the user-defined rows F0
// to F9, which no real text holds.
const std::vector<S>& pairs() {
    static const std::vector<S> v = [] {
        std::vector<S> p;
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if ((lead > 0x9F && lead < 0xE0) || (lead >= 0xF0 && lead <= 0xF9)) continue;
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const S pair{static_cast<char>(lead), static_cast<char>(trail)};
                if (trail != 0x7F && convert(pair, "UTF-8", "CP932")) p.push_back(pair);
            }
        }
        return p;
    }();
    return v;
}

// Lines of 1 to 29 characters after "XS ", so that no line is a comment: printable ASCII,
// half-width katakana and double-byte characters with equal chances, or double-byte
// characters alone. The engine's numbers are the same everywhere, and so is the text.
enum class Mix { mixed, double_byte };

std::vector<S> random_lines(size_t count, Mix mix = Mix::mixed) {
    std::mt19937 rng(20250101);
    std::vector<S> lines;
    while (lines.size() < count) {
        S text;
        for (size_t n = 1 + rng() % 29; n > 0; --n) {
            switch (mix == Mix::mixed ? rng() % 3 : 2) {
            case 0: text += static_cast<char>(0x20 + rng() % 95); break;
            case 1: text += static_cast<char>(0xA1 + rng() % 63); break;
            default: text += pairs()[rng() % pairs().size()]; break;
            }
        }
        lines.push_back("XS " + text);
    }
    return lines;
}

S file_of(const std::vector<S>& lines) {
    S s;
    for (const S& l : lines) s += l + "\n";
    return s;
}

// The lines (from 1) that ZQCHECK reports as UTF-8 text.
std::set<unsigned> flagged(const S& cfg) {
    Scratch s;
    s.write("zq.cfg", cfg);
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .timeout_ms = 60000});
    EXPECT_FALSE(r.timed_out);
    S out;
    for (char c : r.out)
        if (c != '\r') out += c;
    std::set<unsigned> lines;
    for (const Seen& f : findings_in(out))
        if (f.kind == "encoding") lines.insert(f.line);
    return lines;
}

// Well-formed UTF-8 with a character of U+0800 or above other than the byte order mark,
// decided by iconv.
bool is_utf8_text(const S& line) {
    const std::optional<S> wide = convert(line, "UTF-32LE", "UTF-8");
    if (!wide) return false;
    for (size_t i = 0; i + 4 <= wide->size(); i += 4) {
        std::uint32_t c = 0;
        for (int k = 3; k >= 0; --k) c = c << 8 | static_cast<unsigned char>((*wide)[i + k]);
        if (c >= 0x800 && c != 0xFEFF) return true;
    }
    return false;
}

std::set<unsigned> expected(const std::vector<S>& lines) {
    std::set<unsigned> v;
    for (size_t i = 0; i < lines.size(); ++i)
        if (is_utf8_text(lines[i])) v.insert(static_cast<unsigned>(i + 1));
    return v;
}

constexpr size_t line_count = 100000;

class ZqcheckEncoding : public testing::TestWithParam<Mix> {};

TEST_P(ZqcheckEncoding, RandomShiftJisIsSeldomTakenForUtf8) {
    const std::vector<S> lines = random_lines(line_count, GetParam());
    const std::set<unsigned> found = flagged(file_of(lines));
    EXPECT_EQ(found, expected(lines)) << "exactly the lines that are UTF-8 text";
    const double percent = 100.0 * static_cast<double>(found.size()) / line_count;
    const char* mix = GetParam() == Mix::mixed ? "ASCII, half-width katakana and double-byte characters"
                                               : "double-byte characters";
    printf("%zu of %zu random Shift-JIS lines (%s) read as UTF-8 text: %.3f%%\n", found.size(), line_count, mix,
           percent);
    RecordProperty("false_positive_lines", static_cast<int>(found.size()));
    EXPECT_LE(found.size() * 500, line_count) << "no more than 0.2%";
    EXPECT_GT(found.size(), 0u) << "the figure is measured, not assumed";
}

INSTANTIATE_TEST_SUITE_P(Mixes, ZqcheckEncoding, testing::Values(Mix::mixed, Mix::double_byte),
                         [](const auto& info) { return info.param == Mix::mixed ? "mixed" : "double_byte"; });

TEST(ZqcheckUtf8, TheSameLinesInUtf8AreTaken) {
    std::vector<S> lines;
    for (const S& l : random_lines(line_count / 10)) lines.push_back(*convert(l, "UTF-8", "CP932"));
    const std::set<unsigned> want = expected(lines);
    EXPECT_GT(want.size(), lines.size() * 9 / 10) << "nearly every line holds kana or kanji";
    EXPECT_EQ(flagged(file_of(lines)), want);
}

// "LT" at the start of a line is no directive code: ZQCHECK quotes both bytes.
S quoted_as(int lead, int trail) {
    const S pair{static_cast<char>(lead), static_cast<char>(trail)};
    const bool shows = convert(pair, "UTF-8", "CP932") && !(lead >= 0xF0 && lead <= 0xF9);
    if (shows) return pair;
    char hex[16];
    snprintf(hex, sizeof hex, "\\x%02x", lead);
    S q = hex;
    if (trail >= 0x80) {
        snprintf(hex, sizeof hex, "\\x%02x", trail);
        q += hex;
    } else {
        q += trail == '\\' ? S("\\\\") : S(1, static_cast<char>(trail));
    }
    return q;
}

TEST(ZqcheckEscapes, EveryPairShowsAsItselfOnlyWhenItIsACharacter) {
    S cfg;
    std::vector<S> want;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            cfg += S{static_cast<char>(lead), static_cast<char>(trail)} + "\n";
            want.push_back("zq.cfg:" + std::to_string(want.size() + 1) + ": ignored: \"" + quoted_as(lead, trail) +
                           "\" is not a directive code\r\n");
        }
    }
    Scratch s;
    s.write("zq.cfg", cfg);
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .timeout_ms = 60000});
    size_t at = 0, wrong = 0;
    for (const S& line : want) {
        const size_t end = r.out.find('\n', at) + 1;
        const S got = r.out.substr(at, end - at);
        if (got != line && wrong++ < 5)
            ADD_FAILURE() << "got " << testing::PrintToString(got) << "\nnot " << testing::PrintToString(line);
        at = end;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(want.size(), 60u * 188);
}

}  // namespace
