#include "platform/start.hpp"
#include "zqdisk/zqdisk.hpp"

int main(int argc, char** argv) { return plat::start(argc, argv, zqdisk::keys(argc, argv), zqdisk::run); }
