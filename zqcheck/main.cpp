#include "cli/cli.hpp"
#include "zqcheck/zqcheck.hpp"

namespace {

// The report and the messages are for people to read, in the locale's character set.
constexpr cli::Program program{"zqcheck", texts::cli::message(texts::cli::Msg::help_zqcheck),
                                plat::Keys::none, true, true};

}  // namespace

int main(int argc, char** argv) { return cli::start<program, zqcheck::run>(argc, argv); }
