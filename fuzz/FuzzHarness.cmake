# The checks behind the fuzz targets, as a library: mansion_fuzz_harness(<library>).
# Used by fuzz/CMakeLists.txt (clang, libFuzzer) and by tests/reliability (the normal compiler,
# replaying the kept inputs). The names of the targets are MANSION_FUZZ_TARGETS in the caller's
# scope.
set(MANSION_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})

function(mansion_fuzz_harness name)
  set(dir ${MANSION_FUZZ_DIR}/harness)
  set(sources ${dir}/FuzzHarness.cpp ${dir}/SceneTargets.cpp ${dir}/ConfigTargets.cpp
              ${dir}/SavedPositionTarget.cpp ${dir}/ScriptedInputTarget.cpp ${dir}/ImpressionQueueTarget.cpp
              ${dir}/RevenueHandlerTarget.cpp ${dir}/FrameLogTarget.cpp
              ${dir}/JsonTarget.cpp)
  set(libs host_setup sim_runner game services revenue_server_core)
  set(defines MANSION_FUZZ_CONTENT_DIR="${MANSION_SOURCE_CONTENT_DIR}")
  set(targets scene template asset plist remote_config saved_position scripted_input impression_queue
              revenue_handler frame_log json)

  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${dir})
  target_link_libraries(${name} PUBLIC ${libs} nlohmann_json::nlohmann_json)
  target_compile_definitions(${name} PUBLIC ${defines})
  mansion_warnings(${name})
  set(MANSION_FUZZ_TARGETS ${targets} PARENT_SCOPE)
endfunction()
