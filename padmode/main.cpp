#include "cli/cli.hpp"
#include "padmode/padmode.hpp"

namespace {

constexpr cli::Program program{"padmode", texts::cli::message(texts::cli::Msg::help_padmode),
                                plat::Keys::none, false, false};

}  // namespace

int main(int argc, char** argv) { return cli::start<program, padmode::run>(argc, argv); }
