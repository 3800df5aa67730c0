#pragma once
// An open file, as the platform hands it out.

namespace plat {

using File = int;

}  // namespace plat
