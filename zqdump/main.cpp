#include "platform/start.hpp"
#include "zqdump/zqdump.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::none, zqdump::run); }
