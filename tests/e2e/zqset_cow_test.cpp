// ZQSET on a file system that shares blocks between copies: an XFS image made and mounted
// by the test (as root), with ZQ.EXE's blocks shared with a copy of it and room for only one
// block more. Overwriting a shared block takes a new one, so the first block's write would
// go through and the second fail; the shared ranges are unshared first, and the full disk
// is found before a byte is written.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

bool sh(const std::string& command) {
    return system(("{ set -e; " + command + "\n} >/dev/null 2>&1").c_str()) == 0;
}

// Fills the file system until overwriting a shared block fails, then frees one block.
const char* fill_but_one_block = R"(
cd mnt
head -c 4096 /dev/urandom >room
head -c 1048576 /dev/urandom >ballast
cp --reflink=always ballast ballast.copy
sync
for blocks in 65536 4096 256 16 1; do
  i=0; while fallocate -l $((blocks * 4096)) fill.$blocks.$i; do i=$((i + 1)); done
done
i=0; while dd if=/dev/zero of=ballast bs=4096 seek=$i count=1 conv=notrunc,fsync status=none; do
  i=$((i + 1)); [ $i -lt 256 ]
done
[ $i -lt 256 ]
sync
rm room
sync
)";

class XfsImage {
public:
    explicit XfsImage(const Scratch& s) : s_(s) {
        if (geteuid() != 0) reason_ = "needs root to mount a file system image";
        else if (!sh("command -v mkfs.xfs && command -v xfs_io")) reason_ = "mkfs.xfs or xfs_io is missing (xfsprogs)";
        else if (!sh("cd " + s.dir() + " && truncate -s 300M xfs.img && mkfs.xfs -q -m reflink=1 xfs.img && mkdir mnt"))
            reason_ = "mkfs.xfs could not make an image with shared blocks";
        else if (!sh("cd " + s.dir() + " && mount -o loop xfs.img mnt")) reason_ = "the XFS image cannot be mounted here";
        else mounted_ = true;
    }
    ~XfsImage() {
        if (mounted_) umount2(s_.path("mnt").c_str(), MNT_DETACH);
    }
    const std::string& skip_reason() const { return reason_; }
    void fail(const std::string& why) { reason_ = why; }

private:
    const Scratch& s_;
    std::string reason_;
    bool mounted_ = false;
};

TEST(ZqsetSharedBlocks, FullDiskFoundBeforeAByteIsWritten) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    XfsImage xfs(s);
    if (!xfs.skip_reason().empty()) GTEST_SKIP() << xfs.skip_reason();
    // The blocks in different 4 KiB blocks of the file; one block per copy on overwrite.
    const std::string exe = make_exe(1 << 20, {{Marker::attr, 100}, {Marker::user, 600000}});
    s.write("mnt/ZQ.EXE", exe);
    s.write("mnt/zq.cfg", "SA 14\nUP\nx\n");
    ASSERT_TRUE(sh("cd " + s.dir() + "/mnt && xfs_io -c 'cowextsize 4096' ZQ.EXE && cp --reflink=always ZQ.EXE copy.exe"));
    if (!sh("cd " + s.dir() + " && " + fill_but_one_block)) GTEST_SKIP() << "the image could not be filled to one free block";

    const Result r = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-o", s.path("trace"), "-P", "ZQ.EXE", "-e", "trace=pwrite64,fallocate",
                                   bin("zqset")},
                          .dir = s.path("mnt"),
                          .input = "y",
                          .timeout_ms = 30000});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 28);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + texts::write_error));
    const std::string trace = s.read("trace");
    EXPECT_NE(trace.find("ENOSPC"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("pwrite64("), std::string::npos) << "a block was written before the disk was found full\n" << trace;
    EXPECT_TRUE(s.read("mnt/ZQ.EXE") == exe);
    EXPECT_TRUE(s.read("mnt/copy.exe") == exe);
}

}  // namespace
