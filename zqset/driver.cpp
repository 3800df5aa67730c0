/*
 * Runs the patcher from the question to the last stage. It resets the shared blocks, shows the
 * banner and waits for a yes or no, then passes the same blocks through the stages in order. The
 * first non-zero result ends the run and is returned.
 */
#include "zqset/driver.hpp"

#include "platform/console.hpp"
#include "zqset/blocks.hpp"
#include "zqset/config.hpp"
#include "zqset/patcher.hpp"

namespace zqset {
namespace {

constexpr int answer_yes = 'Y', answer_no = 'N';

Blocks blocks;

constexpr const char* banner[] = {
    "ZQSET.EXE ZQ Configulation utility Ver 1.10\n",
    "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\n",
    "Written by the zqtools authors\n",
    // カレントディレクトリの zq.exe を更新します。
    "\x83\x4a\x83\x8c\x83\x93\x83\x67\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xcc"
    " zq.exe \x82\xf0\x8d\x58\x90\x56\x82\xb5\x82\xdc\x82\xb7\x81\x42\n",
    // よろしいですか？ ( Y / N )
    "\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48 ( Y / N )\n",
};

// 　zq.exe を更新中です。 (it begins with an ideographic space)
constexpr const char* updating =
    "\x81\x40zq.exe \x82\xf0\x8d\x58\x90\x56\x92\x86\x82\xc5\x82\xb7\x81\x42\n";

using Stage = int (*)(Blocks&);
// The configuration comes first, so a zq.cfg that cannot be opened or read ends the run before the
// load stage is called.
constexpr Stage stages[] = {config_stage, load_stage, locate_stage, store_stage};

}  // namespace

int read_key() {
    const int c = plat::key_wait();
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

int read_answer() {
    for (;;) {
        switch (read_key()) {
        case plat::no_key:
        case 0x1B:
        case 'N':
            // Having no key counts as a refusal, so the loop cannot wait forever on it. run
            // returns this letter's code, 78, as its result.
            return answer_no;
        case 0x0D:
        case 'Y':
            return answer_yes;
        default:
            break;  // any other key is ignored
        }
    }
}

int run(int, char**) {
    reset(blocks);
    for (const char* text : banner) plat::out(text);
    if (read_answer() == answer_no) return answer_no;
    plat::out(updating);
    for (Stage stage : stages) {
        const int result = stage(blocks);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace zqset
