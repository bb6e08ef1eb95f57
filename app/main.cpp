/*
 * Hands the command line and standard streams to RunSkyline and returns its status.
 */
#include "app/App.h"

#include <iostream>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return sky::app::RunSkyline(args, std::cin, std::cout, std::cerr);
}
