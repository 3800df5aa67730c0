#pragma once
// Program start and end. The platform owns the console for the whole run: it sets it up
// before the program's routine runs and puts it back on every way out.

namespace plat {

using ProgramMain = int (*)(int argc, char** argv);

// Keys::raw: the program reads single key bytes, so a terminal on standard input is put
// into raw mode for the run.
enum class Keys { none, raw };

// Runs the program's routine and returns the low 8 bits of its result, with all output
// written out and the console restored.
[[nodiscard]] int start(int argc, char** argv, Keys keys, ProgramMain program);

// Whether the system's users expect the conventions of a host's programs: --help and
// --version, and a failure said as "program: name: reason". A host's do; DOS programs, the
// build without a hosted C++ library, take their arguments as DOS gives them and keep their
// own messages. A constant, so that DOS programs link nothing of it.
constexpr bool host_conventions = __STDC_HOSTED__ != 0;

// The program reads no more keys: a terminal that is in raw mode goes back to its mode
// now, with the keys typed but not read discarded, so that Ctrl-C and the other keys that
// send signals work again for the rest of the run.
void keys_end();

// While an InterruptsHeld lives, the signals that would end or stop the program wait: what
// is written meanwhile is written whole. When it ends, a signal that came meanwhile takes
// effect. Holders are not nested.
void interrupts_hold();
void interrupts_release();
class InterruptsHeld {
public:
    InterruptsHeld() { interrupts_hold(); }
    ~InterruptsHeld() { interrupts_release(); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace plat
