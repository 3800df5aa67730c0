#include "platform/start.hpp"
#include "zqcode/zqcode.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::raw, zqcode::run); }
