# Include roots per target: mansion_include_root(<target> <folder>...)
#
# Every library exports a root of its own that holds only its folders (links into src/), so a
# header keeps its spelling "establishment/Upgradable.h" and a target sees the headers of the
# targets it links and no others: an include against the graph of target_link_libraries does
# not compile. scripts/check-layers says the same before anything is built.
get_filename_component(MANSION_SRC_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)

function(mansion_include_root target)
  # Named after the folder list too: a root whose folders change is a fresh one, never a
  # directory of links to rework in place (a stale link would lead into src/).
  string(MD5 folders_hash "${ARGN}")
  string(SUBSTRING ${folders_hash} 0 8 folders_hash)
  set(root ${CMAKE_BINARY_DIR}/include/${target}-${folders_hash})
  foreach(folder ${ARGN})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${MANSION_SRC_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# A gameplay folder's library: every .cpp of the folder, its own include root, warnings.
function(mansion_gameplay_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${MANSION_SRC_DIR}/${folder}/*.cpp)
  add_library(${target} ${sources})
  mansion_include_root(${target} ${folder})
  mansion_warnings(${target})
endfunction()
