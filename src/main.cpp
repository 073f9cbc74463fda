/*
 * Passes the command line to the assembler, whose result becomes the exit status.
 */
#include "driver/run.hpp"

int main(int argc, char** argv)
{
    as6x09::SystemHost host;
    return as6x09::runAssembler(argc, argv, host);
}
