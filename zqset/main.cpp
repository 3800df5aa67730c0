#include "cli/cli.hpp"
#include "zqset/zqset.hpp"

namespace {

constexpr cli::Program program{"zqset", texts::cli::message(texts::cli::Msg::help_zqset),
                                plat::Keys::raw, false, false};

}  // namespace

int main(int argc, char** argv) { return cli::start<program, zqset::run>(argc, argv); }
