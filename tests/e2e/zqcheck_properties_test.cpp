// Two properties of ZQCHECK's report, over the configuration fuzzer's seeds and a seeded
// generated corpus, through the real programs:
// - removing every line outside user program sections, other than an UP line, whose
//   findings are all "ignored" or "replaced" leaves the blocks that ZQSET builds unchanged;
// - the EXE part lists exactly the fields in which ZQ.EXE before and after a real ZQSET run
//   differ.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "settings/blocks.hpp"
#include "settings/directives.hpp"
#include "tests/cases/zqcheck_cases.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/memsource.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using S = std::string;

// The generated corpus: lines of every kind that the reader tells apart, in random order.
struct Generator {
    // One engine feeds all the draws, so a pick that is added, dropped or moved changes the text
    // generated after it. The C++ standard leaves the mapping of uniform_int_distribution to each
    // library, so another library may give another corpus from the same seed.
    std::mt19937 rng;
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }
    template <size_t N>
    S one_of(const char* const (&list)[N]) { return list[pick(N)]; }

    // The group is a code's first letter and chooses the list: hexadecimal for K, short words for
    // E, lines of text for X and A, decimal for the rest.
    S value_for(char group) {
        static const char* const decimal[] = {"", " 0", " 1", " 2", " 9", " 14", " 25", "14", " 1x", " 0x19",
                                              " 70000", " -1", " -70000", " x", " -", " +1", " 65538", " 14 ; c"};
        static const char* const hex[] = {" 0xff01", " 1b", " 12345", " 0x", " x1b", " -0x10", " 0xg", " FF50"};
        // The double-byte character after abcdefg has its lead byte as the eighth byte of the
        // text, so a cut after eight bytes would fall inside it. The last literal is in two parts
        // because \x01 would otherwise take b as a further hexadecimal digit.
        static const char* const word[] = {"", " [>5h", " [>5habcdefgh", " a b", " abcdefg\x82\xa0", "\t[>1l",
                                           " a\x01" "b"};
        static const char* const line[] = {"", " cmd $F", " ZQ USER PROGURAM BUFFER", " 123456789012ZQ USER ",
                                           " PROGURAM BUFFER", " aaaaaaaaaaaaaaaaaaa\x82\xa0", "\tx", " 圧縮 $F",
                                           " \xef\xbb\xbf" "cmd", " \xb1\xb0\xb6\xb2\xcc\xde"};
        if (group == 'K') return one_of(hex);
        if (group == 'E') return one_of(word);
        if (group == 'X' || group == 'A') return pick(5) == 0 ? " " + S(30 + pick(30), 'y') : one_of(line);
        return one_of(decimal);
    }

    S directive() {
        static const char* const odd[] = {"sa", "Sa", "SB", "KA", "S", "T", "U", "UX", "Up", "up", "#", " SA", "\tKX",
                                          "Xs", "H"};
        if (pick(6) == 0) {
            return one_of(odd) + value_for(pick(2) ? 'S' : 'K');
        }
        const settings::Directive& d = settings::directives[pick(std::size(settings::directives))];
        return S(d.code, 2) + value_for(d.code[0]);
    }

    S user_text() {
        static const char* const texts[] = {"edit $F", "", "SA 14", ";skip", "  lha a $F", "UP", "sa 1", "エディタ $F",
                                            "\tedit $F", "; コメント"};
        switch (pick(8)) {
        case 0: return S(55 + pick(15), 'u');
        // The character takes bytes 59 and 60 and w is byte 61, so a cut after 59 bytes would
        // split the character and one after 60 would not.
        case 1: return S(58, 'v') + "\x82\xa0" + "w";
        case 2: return "run " + marker_bytes(Marker::attr);
        default: return one_of(texts);
        }
    }

    S line_end() { return pick(6) == 0 ? "\r\n" : "\n"; }

    // Writes 1 to 30 items, not lines: an UP item brings up to 23 lines of text with it. Of 20
    // draws 11 give a plain directive, and the rest the rarer kinds below.
    S text() {
        S t = pick(8) == 0 ? "\xef\xbb\xbf" : "";
        const size_t lines = 1 + pick(30);
        for (size_t i = 0; i < lines; ++i) {
            const size_t kind = pick(20);
            if (kind < 11) {
                t += directive();
            } else if (kind < 13) {
                t += pick(2) ? "UP" : "UP 3";
                // The line end goes in front of each text, since the end of the item's last line
                // is added after the branches. A count of up to 23 can pass the 20 lines after
                // which the Japanese report in zqcheck_test calls a section full.
                for (size_t n = pick(24); n > 0; --n) t += line_end() + user_text();
            } else if (kind < 15) {
                t += pick(3) == 0 ? "; コメント" : pick(2) ? "; comment" : "   ";
            } else if (kind < 17) {
                // The padding of 60 to 199 bytes can take the line past its 80th byte, where the
                // Japanese report in zqcheck_test shows a line being split.
                t += directive() + S(60 + pick(140), pick(2) ? ' ' : 'z');
            } else if (kind < 18) {
                S l = directive();
                l.insert(pick(l.size() + 1), 1, '\0');
                t += l;
            } else {
                // HL and HA both set the H product, so a later HA undoes what an HL gave it. Such
                // pairs give the order finding that the first test wants to see.
                t += pick(2) ? "HA " + std::to_string(pick(6)) : "HL " + std::to_string(pick(30));
            }
            if (i + 1 < lines || pick(4) != 0) t += line_end();
        }
        if (pick(8) == 0) t += pick(2) ? "\x1aSA 9\n" : "\x1a \r\n";
        return t;
    }
};

// n is the entry's place in the corpus. In the default case the user marker starts 500 bytes
// before the end of the image, too near for its block to fit. 40 of the 160 generated files get
// this image, enough for the second test's floor of more than 20 unchanged files.
S exe_for(size_t n) {
    switch (n % 4) {
    case 0: return patched_exe(8192, 1000, 3000);
    case 1: return make_exe(8192, {{Marker::attr, 500}, {Marker::user, 4000}}, static_cast<unsigned>(n));
    case 2: return make_exe(8192, {{Marker::user, 500}, {Marker::attr, 4000}}, static_cast<unsigned>(n));
    default: return make_exe(6000, {{Marker::attr, 100}, {Marker::user, 5500}}, static_cast<unsigned>(n));
    }
}

struct Entry {
    S name, cfg, exe;
};

// Seeds come in the order that readdir gives, which is not fixed, and images are dealt out by
// index, so a seed may meet another image on another host. If the directory cannot be opened, the
// check fails but the generated files are still tried.
std::vector<Entry> corpus() {
    std::vector<Entry> v;
    DIR* d = opendir(ZQ_CONFIG_SEEDS);
    while (const dirent* e = d ? readdir(d) : nullptr)
        if (e->d_name[0] != '.') v.push_back({e->d_name, read_file(S(ZQ_CONFIG_SEEDS) + "/" + e->d_name), ""});
    if (d) closedir(d);
    EXPECT_FALSE(v.empty()) << "the fuzzer's seeds in " << ZQ_CONFIG_SEEDS;
    Generator g{std::mt19937(20240511)};
    for (int i = 0; i < 160; ++i) v.push_back({"generated " + std::to_string(i), g.text(), ""});
    for (size_t i = 0; i < v.size(); ++i) v[i].exe = exe_for(i);
    return v;
}

// ZQCHECK's report on each entry, and for the second property ZQ.EXE after ZQSET.
struct Checked {
    Entry entry;
    Result check;
    int zqset_status;
    S exe_after;
};

std::vector<Checked> check_corpus(bool run_zqset) {
    std::vector<Checked> v;
    for (const Entry& e : corpus()) {
        Scratch s;
        s.write("zq.cfg", e.cfg);
        s.write("ZQ.EXE", e.exe);
        // ZQCHECK must go first: its report describes the ZQ.EXE that ZQSET may then change in the
        // same directory.
        const Result check = run({.program = bin("zqcheck"), .dir = s.dir()});
        const int status = run_zqset ? run({.program = bin("zqset"), .dir = s.dir(), .input = "y"}).status : -1;
        v.push_back({e, check, status, s.read("ZQ.EXE")});
    }
    return v;
}

S without_cr(const S& s) {
    S r;
    for (char c : s)
        if (c != '\r') r += c;
    return r;
}

// Each piece keeps its LF, so joining the pieces gives the text back byte for byte; the first test
// rebuilds a file this way. A last line without LF is a piece too.
std::vector<S> lines_of(const S& text) {
    std::vector<S> v;
    size_t from = 0;
    while (from < text.size()) {
        const size_t lf = text.find('\n', from);
        const size_t end = lf == S::npos ? text.size() : lf + 1;
        v.push_back(text.substr(from, end - from));
        from = end;
    }
    return v;
}

S blocks_of(const S& cfg) {
    settings::Blocks b;
    apply_text(cfg, b);
    return S(b.attr.begin(), b.attr.end()) + S(b.user.begin(), b.user.end());
}

TEST(ZqcheckProperties, IgnoredAndReplacedLinesChangeNothing) {
    size_t removed = 0;
    std::set<S> seen;
    for (const Checked& c : check_corpus(false)) {
        SCOPED_TRACE(c.entry.name + ": " + testing::PrintToString(c.entry.cfg));
        ASSERT_FALSE(c.check.timed_out);
        std::map<unsigned, std::set<S>> kinds;
        for (const Seen& f : findings_in(without_cr(c.check.out))) {
            kinds[f.line].insert(f.kind);
            seen.insert(f.kind);
        }
        const std::vector<S> lines = lines_of(c.entry.cfg);
        S kept;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::set<S>& k = kinds[static_cast<unsigned>(i + 1)];
            // all_of is true for an empty set, so without the check for emptiness each line with
            // no finding would be dropped as well.
            const bool only_ignored_or_replaced =
                !k.empty() && std::all_of(k.begin(), k.end(), [](const S& s) { return s == "ignored" || s == "replaced"; });
            // An UP line stays even when it is reported as replaced: without it, the lines of its
            // section would be read as directives, and the blocks could change for that reason
            // alone.
            const bool up_line = without_cr(lines[i]).compare(0, 2, "UP") == 0;
            if (only_ignored_or_replaced && !up_line) ++removed;
            else kept += lines[i];
        }
        EXPECT_TRUE(blocks_of(kept) == blocks_of(c.entry.cfg)) << "with the lines removed:\n"
                                                               << testing::PrintToString(kept);
    }
    EXPECT_GT(removed, 300u) << "the corpus gives lines to remove";
    EXPECT_EQ(seen, (std::set<S>{"ignored", "altered", "replaced", "split", "section", "end", "marker", "encoding",
                                 "bom", "order"}))
        << "the corpus gives every kind of finding";
}

// The fields of both blocks as ZQCHECK names them, at their offsets in the block.
struct Field {
    S name;
    bool user;
    size_t at, size;
};

// The names are compared as strings with those in the report, so they must be spelled as ZQCHECK
// prints them. A reserved range is named by its first and last byte: at 10 with size 4 it is
// "reserved 10-13".
std::vector<Field> layout() {
    std::vector<Field> v = {{"attribute marker", false, 0, 8},
                            {"H product", false, settings::at::h_product, 2},
                            {"user program count", false, settings::at::user_count, 2}};
    for (const settings::Directive& d : settings::directives) v.push_back({S(d.code, 2), false, d.at, d.width});
    for (const settings::Range& r : settings::reserved)
        v.push_back({"reserved " + std::to_string(r.at) + "-" + std::to_string(r.at + r.size - 1), false, r.at, r.size});
    for (size_t s = 0; s < settings::slot_count; ++s)
        v.push_back({"UP " + std::to_string(s), true, s * settings::slot_size, settings::slot_size});
    return v;
}

// The layout covers every byte of both blocks once, so that no difference goes unseen.
const std::vector<Field>& fields() {
    static const std::vector<Field> v = [] {
        std::vector<Field> f = layout();
        std::vector<int> attr(settings::attr_size), user(settings::user_size);
        for (const Field& x : f)
            for (size_t i = 0; i < x.size; ++i) ++(x.user ? user : attr)[x.at + i];
        // A byte counted 0 times is a gap and one counted twice an overlap; either makes the
        // number of ones fall short of the block's size.
        EXPECT_EQ(std::count(attr.begin(), attr.end(), 1), static_cast<long>(attr.size()));
        EXPECT_EQ(std::count(user.begin(), user.end(), 1), static_cast<long>(user.size()));
        return f;
    }();
    return v;
}

// What the EXE part says: where the blocks are, and the names of the fields it lists.
struct ExePart {
    long attr_at = -1, user_at = -1;
    std::set<S> listed;
    bool nothing = false;
};

// Reads the English wording of the report. From "ZQ.EXE: SA: 1 -> 14" it takes SA, the part
// between the head and the next colon and space.
ExePart exe_part(const S& out) {
    ExePart p;
    const S head = "ZQ.EXE: ";
    for (const S& raw : lines_of(without_cr(out))) {
        if (raw.compare(0, head.size(), head) != 0) continue;
        // The extra 1 drops the LF, so a line that is parsed here must end in one.
        const S line = raw.substr(head.size(), raw.size() - head.size() - 1);
        const S attr = "the attribute block is at offset ", user = "the user program block is at offset ";
        if (line.compare(0, attr.size(), attr) == 0) p.attr_at = std::stol(line.substr(attr.size()));
        else if (line.compare(0, user.size(), user) == 0) p.user_at = std::stol(line.substr(user.size()));
        else if (line == "ZQSET would change nothing") p.nothing = true;
        else if (line.find(": ") != S::npos) p.listed.insert(line.substr(0, line.find(": ")));
    }
    return p;
}

TEST(ZqcheckProperties, ExePartListsExactlyTheFieldsThatZqsetChanges) {
    size_t listed = 0, unchanged = 0;
    for (const Checked& c : check_corpus(true)) {
        SCOPED_TRACE(c.entry.name + ": " + testing::PrintToString(c.entry.cfg));
        const ExePart p = exe_part(c.check.out);
        const S& before = c.entry.exe;
        const S& after = c.exe_after;
        ASSERT_EQ(before.size(), after.size());
        // When ZQSET fails, the file must be untouched, and the report must list no field, must
        // not say that nothing would change, and must lack the offset of at least one block.
        if (c.zqset_status != 0) {
            EXPECT_TRUE(before == after);
            EXPECT_TRUE(p.listed.empty() && !p.nothing) << c.check.out;
            EXPECT_TRUE(p.attr_at < 0 || p.user_at < 0) << "ZQSET found both markers only when ZQCHECK did";
            ++unchanged;
            continue;
        }
        ASSERT_GE(p.attr_at, 0) << c.check.out;
        ASSERT_GE(p.user_at, 0) << c.check.out;
        // The offsets can be cast here because the two checks above rule out -1, which would
        // become a huge size_t.
        const auto in_block = [&](size_t i) {
            return (i >= size_t(p.attr_at) && i < p.attr_at + settings::attr_size) ||
                   (i >= size_t(p.user_at) && i < p.user_at + settings::user_size);
        };
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_TRUE(before[i] == after[i] || in_block(i)) << "ZQSET changed byte " << i << " outside the blocks";
        std::set<S> differ;
        for (const Field& f : fields()) {
            const size_t at = (f.user ? p.user_at : p.attr_at) + f.at;
            if (before.compare(at, f.size, after, at, f.size) != 0) differ.insert(f.name);
        }
        // Equality works both ways: a changed field that is not listed fails, and so does a listed
        // field that kept its bytes.
        EXPECT_EQ(p.listed, differ) << c.check.out;
        EXPECT_EQ(p.nothing, differ.empty());
        listed += differ.size();
    }
    EXPECT_GT(listed, 1000u);
    EXPECT_GT(unchanged, 20u) << "the corpus has files where a block does not fit";
}

}  // namespace
