// fleetclient: the desktop client of the motor-pool office.

#include "StartUp.h"
#include "untMain.h"

int main(int argc, char** argv) {
    return fleet::client::ClientMain(argc, argv, &fleet::client::ShowMainWindow);
}
