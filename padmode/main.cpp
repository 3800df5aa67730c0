#include "padmode/padmode.hpp"
#include "platform/start.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::none, padmode::run); }
