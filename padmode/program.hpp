#pragma once
// How the common start runs PADMODE: its help, keys and streams.
#include "cli/cli.hpp"
#include "padmode/padmode.hpp"

namespace padmode {

inline constexpr cli::Program program{"padmode", texts::cli::message(texts::cli::Msg::help_padmode),
                                      plat::Keys::none, false, false};

}  // namespace padmode
