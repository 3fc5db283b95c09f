# `make package`: a Debian package of what the install rules put under /usr,
# /etc and /lib, with its dependencies read from the executables.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvamoran)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kelvamoran Software <support@kelvamoran.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "weighbridge and waste-management program")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvamoran runs a public weighbridge: it reads the live weight from a scale\n\
indicator on a serial port, records each weighing as a numbered ticket in a\n\
PostgreSQL database and prints it. It keeps registers of trucks, clients and\n\
products, sells items at the counter, runs reports and shows how full the\n\
site's silos are.\n\
.\n\
The package also holds kelvamoran-scale-sim, which emulates a scale indicator,\n\
and kelvamoran-scale-monitor, the installer's check of a scale's serial line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Plug-ins the executables load at run time, which shlibdeps cannot see: the
# PostgreSQL driver and the window-system plug-ins.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-psql, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql, fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/postinst ${CMAKE_SOURCE_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
