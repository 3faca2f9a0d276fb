# Sanitizer and fuzzing builds (clang or gcc for the sanitizers, clang for libFuzzer).
#
#   -DTOLVEX_SANITIZE=address   AddressSanitizer + UndefinedBehaviorSanitizer
#   -DTOLVEX_SANITIZE=thread    ThreadSanitizer
#   -DTOLVEX_FUZZ=ON            the libFuzzer targets under tests/fuzz (ASan + UBSan, clang)
#
# Every finding aborts (no recovery), so a test or a fuzz run fails on it.

set(TOLVEX_SANITIZE "" CACHE STRING "Sanitizers for every target: address (with undefined) or thread")
option(TOLVEX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(_tolvex_san_flags "")
if(TOLVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "TOLVEX_FUZZ needs clang (CXX=clang++)")
  endif()
  set(_tolvex_san_flags -fsanitize=address,undefined,fuzzer-no-link)
elseif(TOLVEX_SANITIZE STREQUAL "address")
  # gcc leaves out-of-range float-to-integer casts out of "undefined"; clang has them in
  set(_tolvex_san_flags -fsanitize=address,undefined,float-cast-overflow)
elseif(TOLVEX_SANITIZE STREQUAL "thread")
  set(_tolvex_san_flags -fsanitize=thread)
elseif(NOT TOLVEX_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TOLVEX_SANITIZE: address or thread, not '${TOLVEX_SANITIZE}'")
endif()

if(_tolvex_san_flags)
  add_compile_options(${_tolvex_san_flags} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(${_tolvex_san_flags})
endif()
