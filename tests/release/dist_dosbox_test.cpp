// The 1.44 MB image of the DOS package in use: DOSBox mounts it as drive A: and runs
// A:\ZQSET.COM in a folder with a ZQ.EXE and the package's own ZQ.CFG; the output, the exit
// status and ZQ.EXE are those of the host program on the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
namespace fs = std::filesystem;

const std::string image = ZQ_DOS_DIST_DIR "/zqtools-" ZQ_VERSION ".img";

std::string skip_reason() {
    if (!fs::exists(image))
        return image + " is missing: build the DOS package (cmake --preset dos && cmake --build --preset dos --target dist)";
    return dos::unavailable({});
}

struct FloppyCase {
    std::string name;
    std::string keys;
    int status;
};

const FloppyCase cases[] = {{"updated", "y", 0}, {"declined", "n", 78}};
void PrintTo(const FloppyCase& c, std::ostream* os) { *os << c.name; }

// Larger than 64 KiB, the user program block behind the boundary.
std::string original_exe() { return make_exe(70000, {{Marker::attr, 4096}, {Marker::user, 66000}}); }

void make_files(const std::string& dir) {
    write_file(dir + "/ZQ.EXE", original_exe());
    write_file(dir + "/ZQ.CFG", read_file(ZQ_DOS_DIST_DIR "/ZQ.CFG"));
}

const std::map<std::string, dos::Result>& results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> r = [] {
        // DOSBox may write to a mounted image: it gets a copy.
        fs::copy_file(image, root.path("A.IMG"));
        dos::NamedCases runs;
        for (const FloppyCase& c : cases)
            runs.push_back({c.name, {.program = "ZQSET.COM", .input = c.keys, .setup = make_files,
                                     .drive_a = root.path("A.IMG")}});
        return dos::run_named(runs, root.dir());
    }();
    return r;
}

class FromFloppy : public testing::TestWithParam<FloppyCase> {};

TEST_P(FromFloppy, SameAsTheHostProgram) {
    const std::string why = skip_reason();
    if (!why.empty()) GTEST_SKIP() << why;
    const FloppyCase& c = GetParam();
    const dos::Result& d = results().at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case\n" << d.log;

    Scratch s;
    make_files(s.dir());
    const Result h = run({.program = bin("zqset"), .dir = s.dir(), .input = c.keys});
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(h.status, c.status);
    EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out);
    const std::string on_dos = read_file(d.dir + "/ZQ.EXE"), on_host = s.read("ZQ.EXE");
    EXPECT_TRUE(on_dos == on_host) << first_difference(on_dos, on_host);
    EXPECT_EQ(on_dos != original_exe(), c.status == 0);
}

INSTANTIATE_TEST_SUITE_P(Dist, FromFloppy, testing::ValuesIn(cases), [](const auto& info) { return info.param.name; });

}  // namespace
