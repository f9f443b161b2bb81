// Lumapost's entry point; the command line and the modes live in app/cli.h.
#include "app/cli.h"

int main(int argc, char** argv) { return lumapost::run_cli(argc, argv); }
