// fleetclient: the desktop client of the motor-pool office.

#include "ModuleScreens.h"
#include "StartUp.h"
#include "untMain.h"

int main(int argc, char** argv) {
    fleet::client::RegisterModuleScreens();
    return fleet::client::ClientMain(argc, argv, &fleet::client::ShowMainWindow);
}
