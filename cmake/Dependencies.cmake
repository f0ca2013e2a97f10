# Every third-party library, found once. See ../shared notes on each package's quirks.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CURL REQUIRED)
find_package(CLI11 REQUIRED)

# Bullet: Debian's BulletConfig.cmake is broken; pkg-config works.
pkg_check_modules(BULLETPC REQUIRED IMPORTED_TARGET bullet)

# libplist: both the C and C++ modules, or the C API fails to link.
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0 libplist++-2.0)

# Recast/Detour ships neither a CMake package nor a pkg-config file.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib DetourCrowd DetourTileCache Detour Recast)
  find_library(RECAST_${lib}_LIBRARY ${lib} REQUIRED)
endforeach()
add_library(recast INTERFACE)
target_include_directories(recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR}/recastnavigation)
target_link_libraries(recast INTERFACE ${RECAST_DetourCrowd_LIBRARY} ${RECAST_DetourTileCache_LIBRARY}
                                       ${RECAST_Detour_LIBRARY} ${RECAST_Recast_LIBRARY})

if(MANSION_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(MANSION_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
