#pragma once
// How the common start runs ZQCHECK (zqdisk starts it so too): its help, keys and streams.
#include "cli/cli.hpp"
#include "zqcheck/zqcheck.hpp"

namespace zqcheck {

// The report and the messages are for people to read, in the locale's character set.
inline constexpr cli::Program program{"zqcheck", texts::cli::message(texts::cli::Msg::help_zqcheck),
                                      plat::Keys::none, true, true};

}  // namespace zqcheck
