/*
 * Hands the command line to the common start, with ZQCODE's settings and routine.
 */
#include "zqcode/program.hpp"

int main(int argc, char** argv) { return cli::start<zqcode::program, zqcode::run>(argc, argv); }
