// The pair search kernels against a byte loop, and the locate scan over the ZQSET case
// table, once for every kernel this CPU has: each kernel sees whole images, not only the
// tail that a wider kernel leaves to it.
#include "settings/locate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.hpp"
#include "platform/posix/pair_search.hpp"
#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memsource.hpp"

namespace {

using plat::host::Kernel;

struct KernelRow {
    Kernel kernel;
    const char* name;
    std::uint32_t (*find)(const std::uint8_t*, std::uint32_t, std::uint32_t, const std::uint8_t*,
                          const std::uint8_t*);
};

const KernelRow kernel_rows[] = {
    {Kernel::plain, "plain", plat::host::find_pair_plain},
#if ZQ_VECTOR_KERNELS
    {Kernel::avx2, "avx2", plat::host::find_pair_avx2},
    {Kernel::avx512, "avx512", plat::host::find_pair_avx512},
#endif
};

std::vector<KernelRow> supported() {
    std::vector<KernelRow> v;
    for (const KernelRow& k : kernel_rows)
        if (plat::host::kernel_supported(k.kernel)) v.push_back(k);
    return v;
}

void PrintTo(const KernelRow& k, std::ostream* os) { *os << k.name; }

class Kernels : public testing::TestWithParam<KernelRow> {
protected:
    void TearDown() override { plat::host::use_kernel(Kernel::best); }
};

// Small alphabets where pairs and near-pairs are everywhere, at every start and end near
// the vector widths.
TEST_P(Kernels, AgreeWithAByteLoop) {
    const auto find = GetParam().find;
    const std::uint8_t attr[2] = {0x8A, 0x65}, user[2] = {'Z', 'Q'};
    const std::uint8_t alphabet[] = {0x8A, 0x65, 'Z', 'Q', 0x0A, 0x41, 0x5A ^ 0x10, 0x8A ^ 0x40};
    unsigned long long x = 7;
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t size = 1 + static_cast<std::uint32_t>(round * 7 % 700);
        std::vector<std::uint8_t> bytes(size);
        const int spread = 2 + round % 7;  // fewer letters, more pairs
        for (auto& c : bytes) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            c = (x >> 60) % 3 == 0 ? alphabet[(x >> 40) % spread] : static_cast<std::uint8_t>(x >> 32);
        }
        for (std::uint32_t from = 0; from < size; from += 1 + from / 16) {
            for (std::uint32_t last : {size - 1, size - 1 - size / 3, from}) {
                if (last < from || last >= size) continue;
                for (int which = 0; which < 3; ++which) {
                    const std::uint8_t* a = which == 2 ? user : attr;
                    const std::uint8_t* b = which == 1 ? attr : user;
                    std::uint32_t want = last;
                    for (std::uint32_t p = from; p < last; ++p)
                        if ((bytes[p] == a[0] && bytes[p + 1] == a[1]) || (bytes[p] == b[0] && bytes[p + 1] == b[1])) {
                            want = p;
                            break;
                        }
                    ASSERT_EQ(find(bytes.data(), from, last, a, b), want)
                        << "size " << size << " from " << from << " last " << last << " pairs " << which;
                }
            }
        }
    }
}

// The case table's images through the configuration and locate steps, in memory: the same
// bytes as the real program leaves, and the same markers missing.
TEST_P(Kernels, LocateTheCaseTable) {
    ASSERT_TRUE(plat::host::use_kernel(GetParam().kernel));
    int checked = 0;
    for (const zqtest::ZqsetCase& c : zqtest::zqset_cases()) {
        if (!c.cfg || !c.exe || c.exe->kind != zqtest::ExeKind::file || c.keys != "y") continue;
        const bool attr_missing = c.after_banner.find(zqtest::texts::attr_missing) != std::string::npos;
        const bool user_missing = c.after_banner.find(zqtest::texts::user_missing) != std::string::npos;
        if (c.status != 0 && !attr_missing && !user_missing) continue;
        settings::Blocks blocks;
        ASSERT_EQ(zqtest::apply_text(*c.cfg, blocks), 0) << c.name;
        const std::string exe = zqtest::case_exe(*c.exe);
        const auto size = static_cast<std::uint32_t>(exe.size());
        ASSERT_TRUE(plat::image_alloc(size));
        plat::image_copy_in(0, reinterpret_cast<const std::uint8_t*>(exe.data()), size);
        const settings::Found found = settings::locate_blocks(blocks, size);
        std::string after(size, '\0');
        plat::image_copy_out(0, reinterpret_cast<std::uint8_t*>(after.data()), size);
        plat::image_release();
        EXPECT_EQ(found.attr, !attr_missing) << c.name;
        EXPECT_EQ(found.user, !user_missing) << c.name;
        if (c.status == 0) {
            const std::string want = zqtest::expected_exe(c);
            EXPECT_TRUE(after == want) << c.name << ": " << zqtest::first_difference(after, want);
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

INSTANTIATE_TEST_SUITE_P(Supported, Kernels, testing::ValuesIn(supported()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
