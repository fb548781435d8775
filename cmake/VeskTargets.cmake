# Every folder is one library; its sources are found by globbing so a new file needs no list edit.
# A folder without sources yet is an INTERFACE library, so dependents link it already.

function(vesk_collect_sources out dir)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER found EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/${ex}/")
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vesk_library(<target> DIR <folder> [EXCLUDE <subfolders>...] [LINKS <targets>...])
function(vesk_library target)
  cmake_parse_arguments(ARG "" "DIR" "EXCLUDE;LINKS" ${ARGN})
  vesk_collect_sources(sources ${ARG_DIR} EXCLUDE ${ARG_EXCLUDE})
  set(cpp ${sources})
  list(FILTER cpp INCLUDE REGEX "\\.cpp$")
  if(cpp)
    add_library(${target} STATIC ${sources})
    vesk_track_sources(${target} ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${ARG_LINKS})
  endif()
endfunction()

set(VESK_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::DBus Qt6::Svg)

# Links whether the folder has sources yet or not.
function(vesk_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# Globbed sources can grow between builds, and moc must then run again: its step only watches the
# headers it saw last time. When a target's source list changes, its moc stamp is dropped.
function(vesk_track_sources target)
  set(list_file ${CMAKE_BINARY_DIR}/generated/sources/${target}.txt)
  string(REPLACE ";" "\n" content "${ARGN}")
  set(previous "")
  if(EXISTS ${list_file})
    file(READ ${list_file} previous)
  endif()
  if(NOT previous STREQUAL "${content}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${list_file} "${content}\n")
  endif()
endfunction()
