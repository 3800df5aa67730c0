#include "cli/cli.hpp"
#include "zqdump/zqdump.hpp"

namespace {

// The output is a zq.cfg, which stays Shift-JIS; the messages are for people to read.
constexpr cli::Program program{"zqdump", texts::cli::message(texts::cli::Msg::help_zqdump),
                                plat::Keys::none, false, true};

}  // namespace

int main(int argc, char** argv) { return cli::start<program, zqdump::run>(argc, argv); }
