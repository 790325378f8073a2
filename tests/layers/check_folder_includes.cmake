# No folder includes a folder above it: each layer's folder may include only the folders of
# the layers it links (and itself). The table says the same as the folders' CMakeLists.txt;
# the programs' main files (installer, catalogue) also see the terminal. Run as
#   cmake -DPWK_SOURCE_DIR=<source root> -P this file
set(allowed_base        base)
set(allowed_cp437       cp437)
set(allowed_console     console base)
set(allowed_host        host base cp437)
set(allowed_terminal    terminal console base cp437)
set(allowed_store       store console host base)
set(allowed_profile     profile store console host base)
set(allowed_graph       graph store console host base)
set(allowed_collections collections profile store console host base)
set(allowed_wishlist    wishlist collections store console host base)
set(allowed_installer   installer console host base terminal)
set(allowed_command     command host base)
set(allowed_exchange    exchange collections profile store console host base cp437)
set(allowed_catalogue   catalogue collections wishlist profile graph store console host base
                        terminal)
set(allowed_cli         cli exchange store console host base)

set(wrong "")
foreach(folder base cp437 console host terminal store profile graph collections wishlist
               installer command exchange catalogue cli)
  file(GLOB sources RELATIVE ${PWK_SOURCE_DIR}
       ${PWK_SOURCE_DIR}/${folder}/*.cpp ${PWK_SOURCE_DIR}/${folder}/*.hpp
       ${PWK_SOURCE_DIR}/${folder}/*.cpp.in)
  foreach(source ${sources})
    file(STRINGS ${PWK_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"/]*)/.*$" "\\1" included "${line}")
      if(included STREQUAL line)
        continue()  # no folder named: the include spelling check's business
      endif()
      list(FIND allowed_${folder} ${included} at)
      if(at EQUAL -1)
        string(APPEND wrong "  ${source} includes ${included}/, a layer ${folder}/ does not use\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "includes of a folder above or beside the layer:\n${wrong}")
endif()
