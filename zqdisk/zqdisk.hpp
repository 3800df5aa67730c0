#pragma once
// ZQDISK: ZQSET, ZQCHECK or ZQDUMP run on the files of a directory inside a disk image.
//   zqdisk [-p N] IMAGE[::DIR] zqset|zqcheck|zqdump [ARGS...]
//   zqdisk [-p N] IMAGE        lists the image's partitions
#include "platform/start.hpp"

namespace zqdisk {

// How the program to be run reads keys: ZQSET's question wants them raw.
plat::Keys keys(int argc, char** argv);

int run(int argc, char** argv);

}  // namespace zqdisk
