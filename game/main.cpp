// The game's entry point.

#include <cstdlib>

#include "app/startup.h"

int main(int argc, char** argv) {
    int code = Bounzel::StartUp(argc, argv);
    // The usual ending returns; any other code ends the process through exit.
    if (code == 1) return 1;
    std::exit(code);
}
