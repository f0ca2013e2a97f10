# The checks behind the fuzz targets, as a library: mansion_fuzz_harness(<library>).
# Used by fuzz/CMakeLists.txt (clang, libFuzzer) and by tests/reliability (the normal compiler,
# replaying the kept inputs). Targets whose parser is not part of the build are left out; the
# list of those built is MANSION_FUZZ_TARGETS in the caller's scope.
set(MANSION_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(mansion_fuzz_harness name)
  set(dir ${MANSION_FUZZ_DIR}/harness)
  set(sources ${dir}/FuzzHarness.cpp ${dir}/SceneTargets.cpp ${dir}/ConfigTargets.cpp
              ${dir}/SavedPositionTarget.cpp ${dir}/ScriptedInputTarget.cpp)
  set(libs host_setup sim_runner game services)
  set(defines MANSION_FUZZ_CONTENT_DIR="${MANSION_SOURCE_CONTENT_DIR}")
  set(targets scene template asset plist remote_config saved_position scripted_input)

  # The impression tracker and the revenue server's handler may not be in this build yet.
  set(tracker_sources "")
  foreach(lib sdk_tracking sdk_ads services)
    if(TARGET ${lib})
      get_target_property(lib_sources ${lib} SOURCES)
      if(lib_sources MATCHES "AdImpressionTracker\\.cpp")
        set(tracker_sources yes)
      endif()
    endif()
  endforeach()
  if(tracker_sources)
    list(APPEND sources ${dir}/ImpressionQueueTarget.cpp)
    list(APPEND defines MANSION_FUZZ_HAVE_IMPRESSIONS)
    list(APPEND targets impression_queue)
  endif()
  if(TARGET revenue_server_core)
    list(APPEND sources ${dir}/RevenueHandlerTarget.cpp)
    list(APPEND libs revenue_server_core)
    list(APPEND defines MANSION_FUZZ_HAVE_REVENUE_SERVER)
    list(APPEND targets revenue_handler)
  endif()

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${libs} nlohmann_json::nlohmann_json)
  target_compile_definitions(${name} PUBLIC ${defines})
  mansion_warnings(${name})
  set(MANSION_FUZZ_TARGETS ${targets} PARENT_SCOPE)
endfunction()
