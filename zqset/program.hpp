#pragma once
// How the common start runs ZQSET (zqdisk starts it so too): its help, keys and streams.
#include "cli/cli.hpp"
#include "zqset/zqset.hpp"

namespace zqset {

inline constexpr cli::Program program{"zqset", texts::cli::message(texts::cli::Msg::help_zqset),
                                      plat::Keys::raw, false, false};

}  // namespace zqset
