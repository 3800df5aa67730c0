// Building from source needs only a C++ compiler and CMake: configured where neither
// GoogleTest nor Google Benchmark can be found, the tree says so in one line each and builds
// every program, the manual pages and the tarball.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/release/tools.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(SourceBuild, WithoutTestAndBenchmarkLibraries) {
    Scratch s;
    const std::string build = s.path("build");
    const Result configure = run_tool(ZQ_CMAKE, {"-S", ZQ_SOURCE_DIR, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
                                                 "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                                                 "-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"});
    ASSERT_EQ(configure.status, 0) << configure.out << configure.err;
    EXPECT_EQ(count(configure.out, "GoogleTest not found: the tests are not built"), 1u) << configure.out;
    EXPECT_EQ(count(configure.out, "Google Benchmark not found: bench_locate is not built"), 1u) << configure.out;

    const Result made = run_tool(ZQ_CMAKE, {"--build", build, "-j", "2"});
    ASSERT_EQ(made.status, 0) << made.out << made.err;
    for (const std::string& program : programs()) {
        EXPECT_TRUE(std::filesystem::exists(build + "/bin/" + program)) << program;
        EXPECT_TRUE(std::filesystem::exists(build + "/lib/dynamic/" + program)) << program;
    }
    EXPECT_TRUE(std::filesystem::exists(build + "/zqtools-" ZQ_VERSION "-linux-x86_64.tar.gz"));
    EXPECT_FALSE(std::filesystem::exists(build + "/bin/mkzqexe"));
    EXPECT_FALSE(std::filesystem::exists(build + "/bin/bench_locate"));
}

}  // namespace
