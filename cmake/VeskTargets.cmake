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
    vesk_autogen_follows_sources(${target} ${sources})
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

# moc must run again when a folder's globbed sources change (its step otherwise watches only the
# headers it saw last time): the source list is a file the target's autogen step depends on, and
# configuring rewrites it only when the list differs.
function(vesk_autogen_follows_sources target)
  string(REPLACE ";" "\n" content "${ARGN}")
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/sources/${target}.txt CONTENT "${content}\n")
  set_property(TARGET ${target} APPEND PROPERTY AUTOGEN_TARGET_DEPENDS
    ${CMAKE_BINARY_DIR}/generated/sources/${target}.txt)
endfunction()
