/*
 * Prints the catalog's banner texts, then one line per key code, until the code of ESC alone has
 * been shown or the input ends. next_key_code() joins the console's bytes into a code, and
 * format_key_line() turns it into text.
 */
#include "zqcode/zqcode.hpp"

#include "platform/console.hpp"
#include "po/texts.hpp"
#include "zqcode/keycode.hpp"

namespace zqcode {
namespace {

// ZQCODE shows the Japanese texts of the catalog on every system.
using texts::zqcode::Msg;
constexpr const char* text(Msg m) { return texts::zqcode::message(m).ja; }

constexpr const char* banner[] = {text(Msg::title), text(Msg::credit), text(Msg::purpose), text(Msg::press), text(Msg::esc_ends)};

constexpr KeySource console_keys{plat::key_wait, plat::key_waiting};

}  // namespace

int run(int, char**) {
    for (const char* text : banner) plat::out(text);
    for (;;) {
        const long code = next_key_code(console_keys);
        // Tested before the cast below, which would turn -1 into the key code 0xFFFF.
        if (code == end_of_input) return status::ended;
        char line[23];
        format_key_line(static_cast<std::uint16_t>(code), line);
        plat::out(line);
        if (code == esc_alone) return status::ended;
    }
}

}  // namespace zqcode
