# Compiler settings shared by every target of the project.
#
# Floating-point contraction is turned off everywhere: the money rule is
# specified step by step in double precision, and a fused multiply-add would
# change the result of a step.

add_library(orvanta_compiler_options INTERFACE)
add_library(Orvanta::compiler_options ALIAS orvanta_compiler_options)

target_compile_options(orvanta_compiler_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  -ffp-contract=off)

if(ORVANTA_WARNINGS_AS_ERRORS)
  target_compile_options(orvanta_compiler_options INTERFACE -Werror)
endif()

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
