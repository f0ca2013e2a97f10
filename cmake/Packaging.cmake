# Installing and packaging, in Debian's layout for games: `cmake --install` puts the programs in
# games/ (the targets' own install rules), the content in share/games/mansion/content (where
# engine::Content::Locate looks, relative to the program), the manual pages in share/man/man6
# and the copyright and changelog in share/doc/mansion. `make package` builds the .deb with
# cpack and checks it (scripts/package). Include from the top-level CMakeLists.txt after the
# subdirectories.

# Who the package names and under which terms; a deployment sets its own.
set(MANSION_PACKAGE_MAINTAINER "Mansion developers <mansion@example.org>"
    CACHE STRING "The package's maintainer, \"Name <address>\"")
set(MANSION_PACKAGE_LICENSE "proprietary" CACHE STRING "Short name of the game's licence")
set(MANSION_PACKAGE_LICENSE_TEXT " All rights reserved by the Mansion developers."
    CACHE STRING "The licence's text, each line indented by one space")

install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/
        DESTINATION ${MANSION_INSTALL_DATADIR}/content
        COMPONENT Runtime
        PATTERN ".gitkeep" EXCLUDE)

set(doc_dir ${CMAKE_BINARY_DIR}/packaging)
set(doc_files)
find_program(MANSION_GZIP gzip REQUIRED)

# Manual pages made from each program's --help and --version.
find_program(MANSION_HELP2MAN help2man)
if(MANSION_HELP2MAN)
  set(man_pages)
  foreach(entry "mansion|the idle-management game in a window"
                "mansion-sim|the game headless, on a virtual clock"
                "revenue-server|stores the impression records the game posts")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 program)
    list(GET entry 1 summary)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(page ${doc_dir}/${program}.6)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${MANSION_HELP2MAN} --no-info --section 6 --name "${summary}" --output ${page} $<TARGET_FILE:${program}>
      COMMAND ${MANSION_GZIP} -9nf ${page}
      DEPENDS ${program}
      COMMENT "Manual page of ${program}"
      VERBATIM)
    list(APPEND man_pages ${page}.gz)
  endforeach()
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT Runtime)
  list(APPEND doc_files ${man_pages})
else()
  message(STATUS "help2man not found: no manual pages (scripts/setup installs it)")
endif()

# Debian wants the changelog compressed without a time stamp of its own.
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${doc_dir}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/copyright.in ${doc_dir}/copyright @ONLY)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
  COMMAND ${MANSION_GZIP} -9nkf ${doc_dir}/changelog
  DEPENDS ${doc_dir}/changelog
  VERBATIM)
list(APPEND doc_files ${doc_dir}/changelog.gz)
add_custom_target(package_documents ALL DEPENDS ${doc_files})
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/mansion COMPONENT Runtime)

set(CPACK_PACKAGE_NAME "mansion")
set(CPACK_PACKAGE_VENDOR "Mansion developers")
set(CPACK_PACKAGE_CONTACT "${MANSION_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "idle-management game set in a grand old mansion")
# CPack puts the summary first; this is the rest, its lines kept under 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Walk the avatar through an evening lounge, pay cash into furniture, stages
and performers, and watch the guests arrive; every purchase raises the
income, and finishing a floor opens the next.
.
The package holds the game in a window (mansion), the same game headless on
a virtual clock for testing and balancing (mansion-sim), and a small server
that stores the ad revenue records the game posts (revenue-server).")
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
