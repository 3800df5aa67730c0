#pragma once
// How the common start runs ZQDUMP (zqdisk starts it so too): its help, keys and streams.
#include "cli/cli.hpp"
#include "zqdump/zqdump.hpp"

namespace zqdump {

// The output is a zq.cfg, which stays Shift-JIS; the messages are for people to read.
inline constexpr cli::Program program{"zqdump", texts::cli::message(texts::cli::Msg::help_zqdump),
                                      plat::Keys::none, false, true};

}  // namespace zqdump
