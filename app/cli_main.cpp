// korva-cli: the sensor from a terminal.
#include "cli/cli_app.h"

int main(int argc, char** argv) {
    return cli::RunCli(argc, argv);
}
