// fleetserver: the application server. Everything is in the host library.
#include "FleetServerMain.h"

int main(int argc, char** argv) {
    return fleet::host::FleetServerMain(argc, argv);
}
