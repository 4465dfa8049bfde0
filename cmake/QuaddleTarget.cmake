# Shared compile settings for every Quaddle target.
function(quaddle_target_options target)
  # Ninja's autogen step does not notice a header that a re-glob added, so a
  # new Q_OBJECT header would go unmocced in an incremental build. Every
  # configure (which a changed glob triggers) makes autogen look again.
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(QUADDLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
  if(QUADDLE_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(QUADDLE_SANITIZE_THREAD)
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=thread)
  endif()
endfunction()

# One static library per layer. Each layer's folder is its only public include
# directory, so a header of a higher layer cannot be found from a lower one:
# a wrong-way include fails to compile.
function(quaddle_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;QT;EXCLUDE" ${ARGN})
  # Recursive, so that a file in a group's subfolder is never silently left
  # out of the build.
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
                                            ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER files EXCLUDE REGEX "/main\\.cpp$")
  foreach(folder ${ARG_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${folder}/")
  endforeach()
  set(sources ${files})
  set(headers ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(FILTER headers INCLUDE REGEX "\\.h$")
  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_QT})
    quaddle_target_options(${name})
  else()
    # A layer with nothing built yet still carries its dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_QT})
  endif()
endfunction()
