/*
 * Turns a failed KeyResult into one line of text. failure_line chooses the message by the reason
 * first; the action counts only for the reasons left over, through cannot. format then puts the
 * names into the caller's buffer.
 */
#include "platform/host/keytab_message.hpp"

#include <initializer_list>

#include "po/texts.hpp"

namespace plat::keytab {
namespace {

using texts::keytable::Msg;
const char* text(Msg m) { return texts::keytable::message(m).en; }

// The text with %1 to %9 replaced by the arguments, cut to fit line.
void format(const char* text, std::initializer_list<const char*> args, std::span<char> line) {
    std::size_t n = 0;
    const auto put = [&](char c) {
        // Keeps one place for the NUL; characters past the end are dropped.
        if (n + 1 < line.size()) line[n++] = c;
    };
    for (const char* p = text; *p; ++p) {
        const bool numbered = p[0] == '%' && p[1] >= '1' && p[1] <= '9';
        // %1 gives index 0. Anything but a numbered mark gets args.size() and is copied as it
        // stands, as is %3 when there are only two arguments.
        const std::size_t arg = numbered ? static_cast<std::size_t>(p[1] - '1') : args.size();
        if (arg >= args.size()) {
            put(*p);
            continue;
        }
        // Argument text is not scanned again, so a %1 within a path stays literal.
        for (const char* a = args.begin()[arg]; *a; ++a) put(*a);
        ++p;
    }
    if (!line.empty()) line[n] = 0;
}

Msg cannot(KeyAction action, bool defaults) {
    // With defaults the action makes no difference: a failed lock gets this message too.
    if (defaults) return Msg::keys_cannot_read;
    if (action == KeyAction::lock) return Msg::cannot_lock;
    return action == KeyAction::read ? Msg::cannot_read : Msg::cannot_write;
}

}  // namespace

void failure_line(const KeyResult& result, const FailureNames& names, bool defaults, std::span<char> line) {
    if (result.reason == KeyReason::no_place) {
        format(text(Msg::no_place), {names.program, names.variable}, line);
    } else if (result.reason == KeyReason::name_too_long) {
        const Msg m = defaults ? Msg::keys_name_too_long : Msg::name_too_long;
        format(text(m), {names.program, names.variable}, line);
    } else {
        const char* reason = result.reason == KeyReason::not_regular ? text(Msg::not_regular)
                             : result.reason == KeyReason::too_large ? text(Msg::too_large)
                                                                     : names.system;
        format(text(cannot(result.action, defaults)), {names.program, names.path, reason}, line);
    }
}

}  // namespace plat::keytab
