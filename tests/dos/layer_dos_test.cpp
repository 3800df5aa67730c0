// The DOS layer's file and image calls, through LAYER.COM in DOSBox: its lines against the
// same results computed here from the file it reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"

namespace {

using namespace zqtest;

// Large enough for the furthest fixed slice taken below, 72769 + 8 = 72777, and so past the 65536
// segment boundary too.
constexpr size_t data_size = 80000;

std::string hex(uint32_t v, int digits) {
    char t[9];
    snprintf(t, sizeof t, "%0*x", digits, v);
    return t;
}
// LAYER.COM writes a bare \n, but its captured output holds CR LF, so the expected lines end that
// way.
std::string line(const std::string& name, uint32_t v) { return name + " " + hex(v, 8) + "\r\n"; }
std::string bytes_line(const std::string& name, const std::string& b) {
    std::string s = name;
    // As a plain signed char, a byte of 80h or more would be sign-extended and print as eight
    // digits instead of two.
    for (unsigned char c : b) s += " " + hex(c, 2);
    return s + "\r\n";
}

// The same recurrence as in LAYER.COM, modulo 2^32. It depends on the order of the bytes, so
// swapped or shifted windows also change it.
uint32_t sum(const std::string& b) {
    uint32_t s = 0;
    for (unsigned char c : b) s = s * 31 + c;
    return s;
}

// The first p in [from, end - count] where d holds the bytes, or end.
uint32_t find(const std::string& d, uint32_t from, uint32_t end, const std::string& bytes) {
    // A match must lie wholly before end: 24 bytes at 32760 need end to be at least 32784, so
    // find_cut, with 32783, does not accept them there.
    for (uint32_t p = from; p + bytes.size() <= end; ++p)
        if (d.compare(p, bytes.size(), bytes) == 0) return p;
    return end;
}

// What LAYER.COM must write for the file d.
std::string expected(std::string d) {
    std::string e = line("size", d.size()) + line("got", d.size());
    for (uint32_t p : {0u, 15u, 16u, 32767u, 32768u, 65535u, 65536u, 70000u})
        e += line("byte", static_cast<unsigned char>(d[p]));
    const std::string across = d.substr(32760, 24);
    std::string changed = across;
    changed[23] ^= 1;
    e += bytes_line("out", across) + line("find", find(d, 0, d.size(), across));
    e += line("find_cut", find(d, 0, 32760 + 23, across)) + line("find_none", find(d, 0, d.size(), changed));
    // Copies into the image change only this string; d stays as the file, which the reads at the
    // end are checked against.
    std::string image = d;
    std::string pattern;
    for (int i = 0; i < 20; ++i) pattern += static_cast<char>(i + 1);
    image.replace(65530, pattern.size(), pattern);
    e += bytes_line("in", image.substr(65520, 24)) + line("find_in", find(image, 0, d.size(), pattern));
    // Taken as a copy before the replace, because source 10000..49999 and destination 0..39999
    // overlap. Reading the run back must then give the same sum.
    const std::string big = image.substr(10000, 40000);
    e += line("big_out", sum(big));
    image.replace(0, big.size(), big);
    e += line("big_in", sum(big));
    const std::string later = image.substr(72769, 8), tail = image.substr(d.size() - 3);
    e += line("find_from", find(image, 40001, d.size(), later));
    e += line("find_byte", find(image, 70000, d.size(), later.substr(0, 1)));
    e += line("find_last", find(image, d.size() - 3, d.size(), tail));
    // Three bytes cannot fit in the last two positions, so the result is end whatever the bytes
    // are.
    e += line("find_empty", d.size());
    // The file itself is only read.
    e += line("read_at", 0) + bytes_line("bytes", d.substr(65530, 20));
    // A plain read goes on where the positioned one stopped: 65530 + 20 = 65550.
    e += line("read", 0) + bytes_line("bytes", d.substr(65550, 10));
    // Ten bytes are asked for four before the end: a short read returns 0 like a full one, and
    // only the count tells.
    e += line("read_end", 0) + line("count", 4) + line("close", 0);
    return e;
}

TEST(DosLayer, FileAndImageCalls) {
    const std::string why = dos::unavailable({"LAYER.COM"});
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string data = make_exe(data_size, {});
    // Declared before the results so that the case's folder still exists when DATA.BIN is read
    // back.
    Scratch root;
    const auto results = dos::run_all(
        {{.program = "LAYER.COM", .setup = [&](const std::string& dir) { write_file(dir + "/DATA.BIN", data); }}},
        root.dir());
    const dos::Result& d = results.at(0);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish (hang or timeout)\n" << d.log;
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, expected(data));
    EXPECT_TRUE(read_file(d.dir + "/DATA.BIN") == data) << "DATA.BIN changed";
}

}  // namespace
