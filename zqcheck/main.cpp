/*
 * Gives the common start ZQCHECK's description and its run function.
 */
#include "zqcheck/program.hpp"

int main(int argc, char** argv) { return cli::start<zqcheck::program, zqcheck::run>(argc, argv); }
