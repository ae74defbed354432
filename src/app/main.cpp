/*
 * Parses the arguments after the program name, then hands over to the run loop or reports bad
 * usage.
 */
#include "app/app.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = app::parseOptions(args, error);
    if (!options) {
        std::cerr << "sniper: " << error << "\n" << app::usage();
        return app::kExitUsage;
    }
    return app::run(*options);
}
