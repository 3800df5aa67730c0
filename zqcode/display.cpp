/*
 * Prints a fixed banner, then loops: each pass takes one key code from the console through
 * next_key_code() and prints it as a line of text. The code of ESC alone is still shown before the
 * loop ends, while the end of input ends it with nothing shown.
 */
#include "zqcode/display.hpp"

#include "platform/console.hpp"
#include "zqcode/keycode.hpp"

namespace zqcode {
namespace {

constexpr const char* banner[] = {
    "ZQSET.EXE key code display utility Ver 1.00\n",
    "zqtools ZQCODE, written by the zqtools authors\n",
    // ZQ.CFG 内に記述するキーコードを表示するためのプログラムです。
    "ZQ.CFG \x93\xe0\x82\xc9\x8b\x4c\x8f\x71\x82\xb7\x82\xe9\x83\x4c\x81\x5b\x83\x52\x81\x5b"
    "\x83\x68\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x82\xbd\x82\xdf\x82\xcc\x83\x76\x83\x8d"
    "\x83\x4f\x83\x89\x83\x80\x82\xc5\x82\xb7\x81\x42\n",
    // キーコードを求めるキーを押してください。
    "\x83\x4c\x81\x5b\x83\x52\x81\x5b\x83\x68\x82\xf0\x8b\x81\x82\xdf\x82\xe9\x83\x4c\x81\x5b"
    "\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n",
    // ESC キー（0x001b）で終了します。 and an empty line
    "ESC \x83\x4c\x81\x5b\x81\x69" "0x001b" "\x81\x6a\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc"
    "\x82\xb7\x81\x42\n\n",
};

constexpr KeySource console_keys{plat::key_wait, plat::key_waiting};

}  // namespace

int run(int, char**) {
    for (const char* text : banner) plat::out(text);
    for (;;) {
        const long code = next_key_code(console_keys);
        if (code == end_of_input) return 0;
        char line[23];
        // The cast loses nothing: past the end_of_input test the code lies within 0..0xFFFF.
        format_key_line(static_cast<std::uint16_t>(code), line);
        plat::out(line);
        if (code == esc_alone) return 0;
    }
}

}  // namespace zqcode
