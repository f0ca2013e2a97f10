# Installing and packaging: `cmake --install` puts the programs in bin/ and the content under
# share/mansion/ (where engine::Content::Locate looks: ../share/mansion next to the program);
# `cpack -G DEB` builds a Debian package with the desktop entry and icon
# (apps/desktop/CMakeLists.txt installs the program, the entry and the icon).
# Include from the top-level CMakeLists.txt after the subdirectories.
include(GNUInstallDirs)

install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mansion/content
        COMPONENT Runtime
        PATTERN ".gitkeep" EXCLUDE)

set(CPACK_PACKAGE_NAME "mansion")
set(CPACK_PACKAGE_VENDOR "Mansion developers")
set(CPACK_PACKAGE_CONTACT "Mansion developers <mansion@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Idle-management game: run an evening lounge in a grand old mansion")
set(CPACK_PACKAGE_DESCRIPTION
    "Walk the avatar through an evening lounge, pay cash into furniture, stages and performers, and watch the guests arrive. Includes mansion-sim, the headless runner.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY "mansion")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# Library dependencies come from the binaries; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# SDL opens libGL at run time, so the binaries do not name it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")

include(CPack)
