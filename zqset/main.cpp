/*
 * Hands the command line to the common start, instantiated with ZQSET's description and run.
 */
#include "zqset/program.hpp"

int main(int argc, char** argv) { return cli::start<zqset::program, zqset::run>(argc, argv); }
