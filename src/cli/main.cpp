#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"

int main(int argc, char** argv) {
    // Every step reports its own failures; this catches what is left, such as memory running
    // out while the arguments are copied, so that no exception ends the program unreported.
    try {
        const std::vector<std::string> args(argv + 1, argv + argc);
        return quorix::cli::runCommandLine(args, std::cin, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        std::cerr << "quorix-render: there is not enough memory\n";
        return quorix::cli::kExitStepFailed;
    }
}
