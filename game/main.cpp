// The game's entry point.

#include "app/startup.h"

int main(int argc, char** argv) { return Bounzel::StartUp(argc, argv); }
