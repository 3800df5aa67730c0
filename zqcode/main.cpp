#include "cli/cli.hpp"
#include "zqcode/zqcode.hpp"

namespace {

constexpr cli::Program program{"zqcode", texts::cli::message(texts::cli::Msg::help_zqcode),
                                plat::Keys::raw, false, false};

}  // namespace

int main(int argc, char** argv) { return cli::start<program, zqcode::run>(argc, argv); }
