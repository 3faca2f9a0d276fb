# The hardened build (on by default): glibc's and libstdc++'s run-time checks and every
# warning of our own code an error.
#
#   _FORTIFY_SOURCE=3      buffer sizes checked in the string and memory functions, sizes
#                          known only at run time included (needs optimisation: not in Debug)
#   _GLIBCXX_ASSERTIONS    bounds of operator[], front(), back() and the like, in containers
#                          and strings
#   -Wall -Wextra -Werror  for every target of ours (the program, tests, tools, benchmarks);
#                          third-party headers come in through imported targets as system
#                          headers, so their warnings stay theirs
#
# The sanitizer and fuzzing builds leave it off (ASan checks the same calls itself and its
# interceptors do not take the fortified ones); -DTOLVEX_HARDENED=OFF turns it off by hand.

option(TOLVEX_HARDENED "Warnings as errors, _FORTIFY_SOURCE=3 and _GLIBCXX_ASSERTIONS" ON)

if(TOLVEX_HARDENED AND TOLVEX_SANITIZE STREQUAL "" AND NOT TOLVEX_FUZZ)
  add_compile_options(-Wall -Wextra -Werror)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=3>")
endif()
