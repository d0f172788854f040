# The project's version as a generated header, orvanta/version.h, from
# project(VERSION): the programs and the module include it (target
# Orvanta::version) instead of each being handed the version on its own.

configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in
  ${PROJECT_BINARY_DIR}/generated/orvanta/version.h @ONLY)
add_library(orvanta_version INTERFACE)
add_library(Orvanta::version ALIAS orvanta_version)
target_include_directories(orvanta_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
