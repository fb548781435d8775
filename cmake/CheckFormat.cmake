# Run as a test: cmake -DSOURCE_DIR=<tree> -P CheckFormat.cmake. Fails when a source file differs
# from what clang-format makes of it with the tree's .clang-format.
cmake_minimum_required(VERSION 3.25)

find_program(CLANG_FORMAT NAMES clang-format-14 REQUIRED)
set(sources "")
foreach(folder app platform shared live-music widget tests bench)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${sources}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result ERROR_VARIABLE report)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Files not in the tree's format (run clang-format-14 -i on them):\n${report}")
endif()
