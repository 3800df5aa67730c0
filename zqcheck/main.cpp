#include "platform/start.hpp"
#include "zqcheck/zqcheck.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::none, zqcheck::run); }
