# Every include of a project header names its folder and the header, nothing relative:
# "console/console.hpp". Run as cmake -DPWK_SOURCE_DIR=<source root> -P this file.
file(GLOB_RECURSE sources RELATIVE ${PWK_SOURCE_DIR}
     ${PWK_SOURCE_DIR}/*.cpp ${PWK_SOURCE_DIR}/*.hpp ${PWK_SOURCE_DIR}/*.cpp.in)
set(wrong "")
foreach(source ${sources})
  if(source MATCHES "^build")
    continue()
  endif()
  file(STRINGS ${PWK_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
    # pwk_version.hpp is made by the build, in a folder of its own.
    if(NOT header MATCHES "^[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*/[A-Za-z0-9_]+\\.hpp$"
       AND NOT header STREQUAL "pwk_version.hpp")
      string(APPEND wrong "  ${source}: \"${header}\"\n")
    endif()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes that bypass the layers (write \"folder/name.hpp\"):\n${wrong}")
endif()
