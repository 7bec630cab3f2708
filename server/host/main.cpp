// fleetserver: the application server. Everything is in the host library; the window of
// the desktop server in the window library.
#include "FleetServerMain.h"
#include "TSocketForm.h"

int main(int argc, char** argv) {
    return fleet::host::FleetServerMain(argc, argv, fleet::window::DesktopServerWindow());
}
