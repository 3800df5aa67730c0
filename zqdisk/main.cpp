#include "cli/cli.hpp"
#include "zqdisk/zqdisk.hpp"

namespace {

// Its own lines and the listing are for people; the program that it runs sets its streams.
constexpr cli::Program program{"zqdisk", texts::cli::message(texts::cli::Msg::help_zqdisk), plat::Keys::none,
                                false, false};

}  // namespace

// The keys are those of the program that it runs: ZQSET's question wants them raw.
int main(int argc, char** argv) {
    return plat::start(argc, argv, zqdisk::keys(argc, argv), cli::routine<program, zqdisk::run>);
}
