#pragma once
// What every program does with its command line before its own routine runs. On a host,
// --help or --version as the one argument writes the program's help or its version to
// standard output and ends with status 0, touching no file, reading no key and leaving the
// terminal alone; every other command line is the program's own. DOS programs take their
// arguments as they always have.
#include "platform/console.hpp"
#include "platform/start.hpp"
#include "po/texts.hpp"

namespace cli {

// What the common start knows of a program.
struct Program {
    const char* name;       // as it is typed: zqset
    texts::Message help;    // how it is called and what it does
    plat::Keys keys;        // as plat::start takes them
    bool report;            // its standard output is for people to read (plat::for_people)
    bool messages;          // and so is its standard error
};

enum class Option { none, help, version };

// What the command line asks of the common start.
Option option(int argc, char** argv);

// Writes the help or the version of the program; the status, 0.
int answer(Option option, const Program& program);

template <const Program& P, plat::ProgramMain Run>
int routine(int argc, char** argv) {
    const Option o = option(argc, argv);
    if (o != Option::none) return answer(o, P);
    if (P.report) plat::for_people(plat::Output::out);
    if (P.messages) plat::for_people(plat::Output::err);
    return Run(argc, argv);
}

// The program's main: return cli::start<program, routine>(argc, argv). Where the system
// has no such options, the program's routine is all that runs.
template <const Program& P, plat::ProgramMain Run>
int start(int argc, char** argv) {
    if constexpr (!plat::host_conventions) {
        return plat::start(argc, argv, P.keys, Run);
    } else {
        const plat::Keys keys = option(argc, argv) == Option::none ? P.keys : plat::Keys::none;
        return plat::start(argc, argv, keys, routine<P, Run>);
    }
}

}  // namespace cli
