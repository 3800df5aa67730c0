#include "platform/start.hpp"
#include "zqset/zqset.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::raw, zqset::run); }
