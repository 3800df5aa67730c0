/*
 * Recognises --help and --version as a lone argument and writes the answer, in Japanese or English
 * for the help.
 */
#include "cli/cli.hpp"

namespace cli {
namespace {

bool same(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    // Equal only if both strings ended together: "--helpx" stops at 'x' against the terminating
    // zero and fails.
    return *a == *b;
}

}  // namespace

Option option(int argc, char** argv) {
    if (argc != 2) return Option::none;
    if (same(argv[1], "--help")) return Option::help;
    if (same(argv[1], "--version")) return Option::version;
    return Option::none;
}

int answer(Option option, const Program& program) {
    plat::for_people(plat::Output::out);
    if (option == Option::version) {
        plat::out(program.name);
        plat::out(" (zqtools) " ZQ_PACKAGE_VERSION "\n");
        return 0;
    }
    const bool japanese = plat::user_is_japanese();
    const texts::Message& options = texts::cli::message(texts::cli::Msg::options);
    plat::out(japanese ? program.help.ja : program.help.en);
    // The options text is shared, so it follows each program's own help.
    plat::out(japanese ? options.ja : options.en);
    return 0;
}

}  // namespace cli
