#pragma once
// How the common start runs ZQCODE: its help, keys and streams.
#include "cli/cli.hpp"
#include "zqcode/zqcode.hpp"

namespace zqcode {

inline constexpr cli::Program program{"zqcode", texts::cli::message(texts::cli::Msg::help_zqcode),
                                      plat::Keys::raw, false, false};

}  // namespace zqcode
