# The Debian package of what `cmake --install` installs: `cpack -G DEB` in the build folder, or
# scripts/package. Its version is the project's; its library dependencies are computed.
set(CPACK_PACKAGE_NAME dorrik)
set(CPACK_PACKAGE_VENDOR "${DORRIK_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${DORRIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "analogue clock in the notification area")
set(CPACK_PACKAGE_DESCRIPTION
    "Dorrik shows the time as a small analogue clock face in the notification area\n\
of the desktop. Its settings window holds a larger clock, chimes at two times\n\
of the day, an alarm, a countdown timer and a program started every day at\n\
midnight.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${DORRIK_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_NAME dorrik)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The sound libraries are loaded when the first sound plays, not linked, so the computed
# dependencies cannot see them; the package names them itself.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcanberra0, libpulse0, libsndfile1")
# Sound through the usual sound server, a font for the program's Japanese texts, and Qt's Wayland
# platform, which the program runs on in a Wayland session.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcanberra-pulse, fonts-ipafont-gothic, qt6-wayland")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The folders a package creates are the system's usual ones.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_GENERATOR DEB)
# Every time in the package is the release's unless the builder gives one (SOURCE_DATE_EPOCH), so
# that packing the same build again gives the same package.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/DorrikPackageTime.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE}
     CONTENT "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})\n\
    set(ENV{SOURCE_DATE_EPOCH} ${DORRIK_RELEASE_EPOCH})\nendif()\n")
include(CPack)
