/*
 * Starts PADMODE by handing its description and run to cli::start.
 */
#include "padmode/program.hpp"

int main(int argc, char** argv) { return cli::start<padmode::program, padmode::run>(argc, argv); }
