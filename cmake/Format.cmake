# Formats the sources, or checks that they are formatted, with exactly the
# clang-format version the style was written for: another version formats
# differently, so it would report (or make) changes that are not ours.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<tree> -DMODE=fix|check -P Format.cmake
cmake_minimum_required(VERSION 3.25)

set(wanted 14)

if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format ${wanted} is not installed (scripts/bootstrap installs "
                      "clang-format-${wanted})")
endif()
execute_process(COMMAND "${CLANG_FORMAT}" --version OUTPUT_VARIABLE version_text
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version_text MATCHES "clang-format version ([0-9]+)\\.")
  message(FATAL_ERROR "${CLANG_FORMAT} does not tell its version: ${version_text}")
endif()
if(NOT CMAKE_MATCH_1 EQUAL wanted)
  string(STRIP "${version_text}" version_text)
  message(FATAL_ERROR "The sources are formatted with clang-format ${wanted}; ${CLANG_FORMAT} "
                      "is ${version_text}. Install clang-format-${wanted} (scripts/bootstrap "
                      "does) and configure again.")
endif()

file(GLOB_RECURSE sources
     ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h
     ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h
     ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
     ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h
     ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h)

if(MODE STREQUAL "fix")
  execute_process(COMMAND "${CLANG_FORMAT}" -i ${sources} RESULT_VARIABLE status)
elseif(MODE STREQUAL "check")
  execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${sources} RESULT_VARIABLE status)
else()
  message(FATAL_ERROR "MODE must be fix or check, not '${MODE}'")
endif()
if(NOT status EQUAL 0)
  if(MODE STREQUAL "check")
    message(FATAL_ERROR "Sources are not formatted; `cmake --build <build> --target format` "
                        "formats them")
  endif()
  message(FATAL_ERROR "clang-format failed")
endif()
