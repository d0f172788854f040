# Compiler settings, chosen by compiler: GCC and Clang (Linux, and mingw-w64
# for Windows), or MSVC (the native Windows build, preset "windows-msvc").
#
# Two kinds:
# - Orvanta::compiler_options carries what changes results or must reach
#   every object of a program: the contraction setting, the sanitizers and
#   the fuzzing instrumentation. The libraries link it PUBLIC, so a target
#   that links them gets it too.
# - ORVANTA_WARNING_FLAGS are the warnings (and, with
#   ORVANTA_WARNINGS_AS_ERRORS, which our presets and CI turn on, the
#   warnings as errors). The top-level CMakeLists.txt applies them to the
#   targets of this tree only: a build that links our libraries, or a
#   compiler newer than ours with new warnings, is never failed by them.
#
# Floating-point contraction is turned off everywhere: the money rule is
# specified step by step in double precision, and a fused multiply-add would
# change the result of a step. GCC and Clang need -ffp-contract=off; MSVC's
# /fp:precise contracts nothing since Visual Studio 2022 (contraction takes
# /fp:contract there), and /fp:fast is kept out.

add_library(orvanta_compiler_options INTERFACE)
add_library(Orvanta::compiler_options ALIAS orvanta_compiler_options)

if(MSVC)
  set(ORVANTA_WARNING_FLAGS /W4 /permissive-)
  target_compile_options(orvanta_compiler_options INTERFACE
    /utf-8 /Zc:__cplusplus /fp:precise /bigobj)
  # The C runtime's portable functions (getenv, strerror, ...) are not
  # deprecated for us; <windows.h> must not define min and max.
  target_compile_definitions(orvanta_compiler_options INTERFACE
    _CRT_SECURE_NO_WARNINGS NOMINMAX)
  if(ORVANTA_WARNINGS_AS_ERRORS)
    list(APPEND ORVANTA_WARNING_FLAGS /WX)
  endif()
  if(ORVANTA_SANITIZE)
    message(FATAL_ERROR "ORVANTA_SANITIZE needs GCC or Clang (UndefinedBehaviorSanitizer)")
  endif()
  return()
endif()

set(ORVANTA_WARNING_FLAGS
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual)
if(ORVANTA_WARNINGS_AS_ERRORS)
  list(APPEND ORVANTA_WARNING_FLAGS -Werror)
endif()

target_compile_options(orvanta_compiler_options INTERFACE -ffp-contract=off)

# The fuzz build instruments every library for libFuzzer's coverage and runs
# it under AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets
# link libFuzzer itself (fuzz/CMakeLists.txt).
if(ORVANTA_FUZZ)
  target_compile_options(orvanta_compiler_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(orvanta_compiler_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(ORVANTA_SANITIZE)
  target_compile_options(orvanta_compiler_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(orvanta_compiler_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
