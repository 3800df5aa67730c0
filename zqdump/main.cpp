/*
 * Hands the command line to the common start, with ZQDUMP's settings and routine.
 */
#include "zqdump/program.hpp"

int main(int argc, char** argv) { return cli::start<zqdump::program, zqdump::run>(argc, argv); }
