# Info records: identifier, name, shortVersion, build, VeskAppGroup. The build number is the commit
# count plus a mark of uncommitted changes, taken at configure time; touching the index reconfigures.
find_package(Git QUIET)
set(VESK_BUILD "0")
if(GIT_FOUND AND EXISTS ${CMAKE_SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET RESULT_VARIABLE rc)
  if(rc EQUAL 0 AND count)
    set(VESK_BUILD ${count})
  endif()
  execute_process(COMMAND ${GIT_EXECUTABLE} diff HEAD
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE diff ERROR_QUIET)
  if(diff)
    string(SHA1 mark "${diff}")
    string(SUBSTRING ${mark} 0 8 mark)
    set(VESK_BUILD "${VESK_BUILD}.d${mark}")
  endif()
  if(EXISTS ${CMAKE_SOURCE_DIR}/.git/index)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/.git/index)
  endif()
endif()

# vesk_info(<target> IDENTIFIER <id> NAME <name>): writes the record as JSON and compiles it into
# the target, where platform::Bundle finds it.
function(vesk_info target)
  cmake_parse_arguments(ARG "" "IDENTIFIER;NAME" "" ${ARGN})
  set(dir ${CMAKE_BINARY_DIR}/generated/info/${target})
  set(VESK_INFO_IDENTIFIER ${ARG_IDENTIFIER})
  set(VESK_INFO_NAME ${ARG_NAME})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/Info.json.in ${dir}/Info.json @ONLY)
  file(READ ${dir}/Info.json VESK_INFO_JSON)
  configure_file(${CMAKE_SOURCE_DIR}/cmake/BundleInfo.cpp.in ${dir}/BundleInfo.cpp @ONLY)
  target_sources(${target} PRIVATE ${dir}/BundleInfo.cpp)
  set_property(TARGET ${target} PROPERTY VESK_INFO_FILE ${dir}/Info.json)
endfunction()
