/*
 * Tries the text out before writing it: the planned lines are fed from memory, with CR LF ends, to
 * the configuration reader, and the blocks that result are compared with the given ones. The lines
 * are then produced a second time for the sink.
 */
#include "zqdump/dump.hpp"

#include "platform/crlf.hpp"
#include "settings/reader.hpp"
#include "zqdump/plan.hpp"
#include "zqdump/text.hpp"

namespace zqdump {
namespace {

// The text as ZQSET reads it from a file that the console wrote: every LF as CR LF.
struct Replay {
    const Plan* plan;
    Cursor cursor;
    // Twice a line's bytes, as each LF grows to two.
    char bytes[2 * (line_max + 1)];
    std::size_t size, pos;
};

int replay(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got) {
    Replay& r = *static_cast<Replay*>(context);
    std::size_t n = 0;
    while (n < cap) {
        if (r.pos == r.size) {
            Line line;
            if (!next_line(*r.plan, r.cursor, line)) break;
            r.size = r.pos = 0;
            plat::put_crlf(line.bytes, line.size, [&r](char c) { r.bytes[r.size++] = c; });
        }
        bytes[n++] = static_cast<std::uint8_t>(r.bytes[r.pos++]);
    }
    *got = n;
    return 0;
}

}  // namespace

bool dump(const settings::AttrBlock& attr, const settings::UserBlock& user, const Origin& origin,
          const Sink& sink) {
    // Both objects keep their contents between calls, so make_plan() and reset() must run each
    // time.
    static Plan plan;
    static settings::Blocks applied;
    make_plan(attr, user, origin, &plan);
    Replay r{&plan, {}, {}, 0, 0};
    settings::TextSource src = settings::text_source(replay, &r);
    settings::reset(applied);
    settings::apply_config(applied, src);
    const bool exact = applied.attr == attr && applied.user == user;
    // Set only after the replay, whose result it points to; next_line() then has the blocks to
    // describe the differences from.
    if (!exact) plan.applied = &applied;
    Cursor cursor{};
    Line line;
    while (next_line(plan, cursor, line)) sink.write(sink.context, line.bytes, line.size);
    return exact;
}

}  // namespace zqdump
