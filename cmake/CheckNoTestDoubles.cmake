# Fails when the application carries a test double. Run as a test:
#   cmake -DAPP=<executable> -DLIBRARIES=<archive,...> -DLINKED=<target,...>
#         -DSOURCES=<src folder> -P CheckNoTestDoubles.cmake
# It looks three ways: at the targets the application links, at the symbols
# of the executable and of every product library it links, and at the
# product sources, none of which may include a header of the testing library.

cmake_minimum_required(VERSION 3.25)

set(doubles "platform::Fake" "platform::ManualClock" "platform::PropertyListWriter"
            "platform::AlertRecorder" "platform::BeepRecorder" "platform::LogRecorder")
set(failures "")
# Lists arrive joined with commas, as a test's command line splits at ";".
string(REPLACE "," ";" LIBRARIES "${LIBRARIES}")
string(REPLACE "," ";" LINKED "${LINKED}")

if("quaddle_platform_testing" IN_LIST LINKED)
  string(APPEND failures "the application links quaddle_platform_testing\n")
endif()

foreach(binary ${APP} ${LIBRARIES})
  if(NOT EXISTS "${binary}")
    string(APPEND failures "${binary} is missing\n")
    continue()
  endif()
  execute_process(COMMAND nm -C --defined-only "${binary}" OUTPUT_VARIABLE symbols
                  ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    string(APPEND failures "nm failed on ${binary}: ${errors}\n")
    continue()
  endif()
  foreach(double ${doubles})
    string(FIND "${symbols}" "${double}" found)
    if(NOT found EQUAL -1)
      string(APPEND failures "${binary} defines ${double}...\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE sources "${SOURCES}/*.cpp" "${SOURCES}/*.h")
foreach(source ${sources})
  if(source MATCHES "/platform/testing/")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^#include \"testing/")
  if(includes)
    string(APPEND failures "${source} includes the testing library: ${includes}\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "Test doubles in the application:\n${failures}")
endif()
list(LENGTH LIBRARIES count)
message(STATUS "No test double in ${APP} nor in its ${count} product libraries")
