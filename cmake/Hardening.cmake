# The distribution's build flags, as Debian's dpkg-buildflags gives them with every hardening
# feature on: the stack protector, fortified libc calls, format checks, full RELRO with
# immediate binding, and the source tree mapped to "." so that no path of the build machine
# ends up in the programs. The default preset builds with them, so what the tests run is what
# the package ships.
option(MANSION_DISTRO_FLAGS "Build with the distribution's hardening flags (dpkg-buildflags)" OFF)
if(MANSION_DISTRO_FLAGS)
  find_program(MANSION_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
  foreach(kind CFLAGS CXXFLAGS CPPFLAGS LDFLAGS)
    # Run from the source tree: the file-prefix map is taken from the working folder.
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${MANSION_DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE distro_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_C_FLAGS " ${distro_CFLAGS} ${distro_CPPFLAGS}")
  string(APPEND CMAKE_CXX_FLAGS " ${distro_CXXFLAGS} ${distro_CPPFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${distro_LDFLAGS}")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${distro_LDFLAGS}")
  message(STATUS "Distribution flags: ${distro_CXXFLAGS} ${distro_CPPFLAGS} | ${distro_LDFLAGS}")
endif()
