#include "padmode/padmode.hpp"

#include "platform/console.hpp"
#include "po/texts.hpp"

namespace padmode {
namespace {

// PADMODE shows the Japanese texts of the catalog on every system.
using texts::padmode::Msg;
constexpr const char* text(Msg m) { return texts::padmode::message(m).ja; }

bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

Mode parse_mode(const char* word) {
    if (same_text(word, "ON") || same_text(word, "on")) return Mode::on;
    if (same_text(word, "OFF") || same_text(word, "off")) return Mode::off;
    return Mode::unknown;
}

int run(int argc, char** argv) {
    if (argc < 2) {
        plat::err(text(Msg::usage));
        return status::usage;
    }
    const Mode mode = parse_mode(argv[1]);
    if (mode == Mode::unknown) {
        plat::err(text(Msg::usage_word));
        return status::usage;
    }
    // Without the service there is nothing to call: on DOS an INT DCh would hang the machine.
    if (!plat::key_service_present()) {
        plat::err(text(Msg::no_service));
        return status::no_service;
    }
    for (const PadKey& s : pad_keys) plat::key_assign(s.key, mode == Mode::on ? s.on : s.off);
    const plat::KeyResult result = plat::key_assign_commit();
    if (result.action == plat::KeyAction::none) return status::switched;
    plat::key_assign_report(result);
    return status::table_failed;
}

}  // namespace padmode
