#pragma once
// Synthetic ZQ.EXE files: filler bytes with the two markers placed where a test wants them.
// The filler is pseudo-random (fixed seed) or zero; the block room behind a marker is filler
// too, so that a test sees exactly which bytes a run changed.
#include <cstddef>
#include <string>
#include <vector>

namespace zqtest {

enum class Marker { attr, user };

struct Placement {
    Marker marker;
    size_t at;  // a marker that runs past the end of the file is cut there
};

std::string marker_bytes(Marker m);
std::string make_exe(size_t size, const std::vector<Placement>& placements, unsigned seed = 1,
                     bool zero_fill = false);

constexpr size_t attr_block_size = 518;
constexpr size_t user_block_size = 1260;

}  // namespace zqtest
