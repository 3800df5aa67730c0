/*
 * Runs the configuration reader twice over the same text, with an observer called for the pieces.
 * learn must finish first, because report judges each piece against the blocks and owners it
 * leaves. During the second run, measure_line reads a whole physical line from the other source
 * before the line's first piece is judged, so both sources must start at the same place and stay
 * in step.
 */
#include "zqcheck/readings.hpp"

#include "settings/values.hpp"

namespace zqcheck {
namespace {

using settings::Piece;

constexpr std::uint8_t lf = 0x0A;

// A piece must hold at least one byte.
bool ends_line(const Piece& p) { return p.bytes[p.length - 1] == lf; }

struct First {
    Learnt& learnt;
    Walk walk;
    settings::Count last_line;
    bool last_ended;
};

void note_piece(void* context, const Piece& p) {
    First& f = *static_cast<First*>(context);
    step(f.walk, p);
    note(f.learnt.owners, f.walk, p);
    f.last_line = p.line;
    f.last_ended = ends_line(p);
}

// Whether bytes other than blanks stand after the 0x1A byte that ended the text; false also
// when a read fails, which the source then says.
bool text_follows(settings::TextSource& t) {
    for (;;) {
        // What is left in the buffer is searched before more is read.
        for (; t.pos < t.len; ++t.pos)
            if (!settings::is_blank(t.buf[t.pos])) return true;
        std::size_t got = 0;
        t.failed = t.fill(t.context, t.buf.data(), t.buf.size(), &got) != 0;
        if (t.failed || got == 0) return false;
        t.pos = 0;
        t.len = got;
    }
}

struct Second {
    Judge judge;
    settings::TextSource& ahead;
    Sink sink;
    void* context;
    Tally& tally;
    settings::LineBuf line;
    LineAt at;
    bool in_line;  // the last piece did not end its line
    bool first;    // no line has been measured yet
};

void measure_line(Second& s) {
    s.at = LineAt{0, 0, 0, false, false};
    Utf8Scan utf8 = utf8_scan();
    for (;;) {
        const std::size_t n = settings::read_line(s.ahead, s.line);
        if (n == 0) break;
        // Only the first piece of the first line can hold the mark.
        if (s.first && s.at.pieces == 0) s.at.bom = starts_with_bom(s.line.data(), n);
        for (std::size_t i = 0; i < n; ++i) scan_utf8(utf8, s.line[i]);
        s.at.bytes += n;
        ++s.at.pieces;
        if (s.line[n - 1] == lf) break;
    }
    s.at.utf8 = is_utf8_text(utf8);
    s.first = false;
}

void report_piece(void* context, const Piece& p) {
    // One array serves every call, so the sink must use or copy a finding before it returns.
    static Finding found[max_findings];
    Second& s = *static_cast<Second*>(context);
    if (!s.in_line) measure_line(s);
    const std::size_t n = judge(s.judge, p, s.at, found);
    for (std::size_t i = 0; i < n; ++i) s.sink(s.context, found[i]);
    s.tally.findings += n;
    s.tally.lines = p.line;
    if (p.kind == settings::LineKind::directive && p.outcome.verdict == settings::Verdict::stored)
        ++s.tally.directives;
    s.at.before += p.length;
    // These two describe the whole line, so only its first piece carries them. If a line is cut
    // into pieces of 100 and 20 bytes, the second is judged with before at 100 and both flags
    // false.
    s.at.utf8 = s.at.bom = false;
    s.in_line = !ends_line(p);
}

}  // namespace

int learn(settings::TextSource& src, Learnt& learnt) {
    First f{learnt, Walk{}, 0, false};
    settings::reset(learnt.blocks);
    // Field by field: a whole Owners record is too big for the DOS stack.
    for (Owner& o : learnt.owners.attr) o = Owner{0, 0};
    for (Owner& o : learnt.owners.user) o = Owner{0, 0};
    for (settings::Count& s : learnt.owners.slot_section) s = 0;
    learnt.end_line = 0;
    if (settings::apply_config(learnt.blocks, src, settings::Observer{note_piece, &f}) != 0) return 1;
    if (src.end_mark && text_follows(src)) learnt.end_line = f.last_ended ? f.last_line + 1 : (f.last_line ? f.last_line : 1);
    // Also catches a read that failed in text_follows, after apply_config had succeeded.
    return src.failed ? 1 : 0;
}

int report(const Learnt& learnt, settings::TextSource& src, settings::TextSource& ahead, Sink sink, void* context,
           Tally* tally) {
    // The reader needs blocks to write to, and the learnt ones must keep their final state for the
    // judging.
    static settings::Blocks scratch;
    *tally = Tally{0, 0, 0, false, false};
    Second s{Judge{&learnt.blocks, &learnt.owners, Walk{}, 0, false, false}, ahead, sink, context, *tally, {}, {},
             false, true};
    settings::reset(scratch);
    // apply_config is given only src, so a failed read of the other source has to be checked
    // separately.
    if (settings::apply_config(scratch, src, settings::Observer{report_piece, &s}) != 0 || ahead.failed) return 1;
    tally->utf8 = s.judge.utf8;
    tally->bom = s.judge.bom;
    // Comes after all the pieces, because the 0x1A byte ended the text they came from.
    if (learnt.end_line != 0) {
        sink(context, end_finding(learnt.end_line));
        ++tally->findings;
    }
    return 0;
}

}  // namespace zqcheck
