# Each folder under src/ is one subsystem. It builds a logic library "<name>" (Qt Core
# only) and, when it has window files, a window library "<name>_ui" (Qt Widgets). A window
# file's name ends in _window, _dialog, _popup, _widget or _frame; everything else in the
# folder is logic. Sources are globbed, so a new file needs no CMake edit.
#
# A subsystem names what it depends on, and nothing else is linked:
#
#   tolvex_subsystem(<name> [DEPENDS <subsystem>...] [UI_DEPENDS <subsystem>...])
#
#   DEPENDS     subsystems whose logic both halves use (their logic libraries are linked)
#   UI_DEPENDS  subsystems whose windows the window half uses (their "_ui" libraries)
#
# Every subsystem depends on platform. DEPENDS may only name subsystems declared before,
# so the logic graph is acyclic and its order is the layering; UI_DEPENDS may name a window
# half declared later.
# The include check (scripts/check_includes.py, run by CTest) reads the same graph from
# ${CMAKE_BINARY_DIR}/subsystem_graph.txt.

set(TOLVEX_UI_REGEX "_(window|dialog|popup|widget|frame)\\.(cpp|h)$")
set_property(GLOBAL PROPERTY TOLVEX_SUBSYSTEM_LIST "")
set_property(GLOBAL PROPERTY TOLVEX_GRAPH_LINES "platform:|")

function(tolvex_logic_library name)
  cmake_parse_arguments(ARG "" "DIR" "LINK" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/${ARG_DIR}/*.h)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  target_compile_options(${name} PRIVATE -Wall -Wextra)
endfunction()

function(tolvex_subsystem sub)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS" ${ARGN})
  get_property(known GLOBAL PROPERTY TOLVEX_SUBSYSTEM_LIST)
  foreach(d IN LISTS ARG_DEPENDS)
    if(NOT d IN_LIST known)
      message(FATAL_ERROR "subsystem ${sub} depends on ${d}, which is not declared before it")
    endif()
  endforeach()

  set(dir ${CMAKE_SOURCE_DIR}/src/${sub})
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  set(logic "")
  set(ui "")
  foreach(f IN LISTS files)
    if(f MATCHES "${TOLVEX_UI_REGEX}")
      list(APPEND ui ${f})
    else()
      list(APPEND logic ${f})
    endif()
  endforeach()
  list(FILTER logic INCLUDE REGEX "\\.cpp$")
  if(NOT logic)
    # a folder without logic still gets a library, so the others can name it
    set(logic ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${sub} STATIC ${logic})
  target_link_libraries(${sub} PUBLIC platform ${ARG_DEPENDS})
  target_compile_options(${sub} PRIVATE -Wall -Wextra)

  list(FILTER ui INCLUDE REGEX "\\.cpp$")
  if(NOT ui)
    # every subsystem has a window half, so UI_DEPENDS may name any of them
    set(ui ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${sub}_ui STATIC ${ui})
  # the window half: its own logic, the logic it depends on and the window halves named in
  # UI_DEPENDS (which may be declared later: make_questions' windows sit on the shell's
  # main frame, whose logic sits above make_questions'); the include check proves the
  # whole graph acyclic
  set(ui_links ${sub} Qt6::Widgets)
  foreach(d IN LISTS ARG_UI_DEPENDS)
    list(APPEND ui_links ${d}_ui)
  endforeach()
  target_link_libraries(${sub}_ui PUBLIC ${ui_links})
  target_compile_options(${sub}_ui PRIVATE -Wall -Wextra)
  set_property(GLOBAL APPEND PROPERTY TOLVEX_UI_TARGET_LIST ${sub}_ui)

  set_property(GLOBAL APPEND PROPERTY TOLVEX_SUBSYSTEM_LIST ${sub})
  list(JOIN ARG_DEPENDS " " deps_text)
  list(JOIN ARG_UI_DEPENDS " " ui_deps_text)
  set_property(GLOBAL APPEND PROPERTY TOLVEX_GRAPH_LINES "${sub}:${deps_text}|${ui_deps_text}")
endfunction()

# After the last subsystem: the graph file for the include check and tolvex_all_ui (every
# library, for the program's own assembly, the tests of windows and the benchmarks).
function(tolvex_finish_subsystems)
  get_property(subs GLOBAL PROPERTY TOLVEX_SUBSYSTEM_LIST)
  get_property(uis GLOBAL PROPERTY TOLVEX_UI_TARGET_LIST)
  get_property(lines GLOBAL PROPERTY TOLVEX_GRAPH_LINES)
  list(JOIN lines "\n" text)
  file(WRITE ${CMAKE_BINARY_DIR}/subsystem_graph.txt
       "# <subsystem>:<DEPENDS>|<UI_DEPENDS>, in declaration order (written by CMake)\n${text}\n")
  add_library(tolvex_all_ui INTERFACE)
  target_link_libraries(tolvex_all_ui INTERFACE ${uis} ${subs})
  set(TOLVEX_UI_TARGETS ${uis} PARENT_SCOPE)
  set(TOLVEX_LOGIC_TARGETS ${subs} PARENT_SCOPE)
endfunction()
