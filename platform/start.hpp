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
int start(int argc, char** argv, Keys keys, ProgramMain program);

// While held, the signals that would end or stop the program wait: what is written between
// hold and release is written whole. Released, a signal that came meanwhile takes effect.
void hold_interrupts(bool held);

}  // namespace plat
