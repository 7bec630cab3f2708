# Runs at install time, so that the unit names the program where this install puts it
# (/usr/bin in the package, /usr/local/bin from a source install).
set(CMAKE_INSTALL_FULL_BINDIR "${CMAKE_INSTALL_PREFIX}/bin")
configure_file("${FLEET_UNIT_SOURCE}" "${FLEET_UNIT_STAGE}/fleetserver.service" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
     FILES "${FLEET_UNIT_STAGE}/fleetserver.service")
