#include "platform/start.hpp"
#include "zqset/driver.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::raw, zqset::run); }
