#pragma once
// ZQDISK: ZQSET, ZQCHECK or ZQDUMP run on the files of a directory inside a disk image.
//   zqdisk [-p N] IMAGE[::DIR] zqset|zqcheck|zqdump [ARGS...]
//   zqdisk [-p N] IMAGE        lists the image's partitions
#include "platform/start.hpp"

namespace zqdisk {

// ZQDISK's own exit statuses; otherwise the status is the program's that it ran.
namespace status {
constexpr int success = 0;   // the listing, --help, --version
constexpr int refused = 2;   // the image, its partition or the directory: damaged, odd or missing
constexpr int usage = 255;   // a usage error
}  // namespace status

// How the program to be run reads keys: ZQSET's question wants them raw.
plat::Keys keys(int argc, char** argv);

int run(int argc, char** argv);

}  // namespace zqdisk
