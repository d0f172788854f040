# Dependencies of a cross build (the Windows build with mingw-w64), where
# the build machine's packages cannot simply be linked.
#
# nlohmann_json and CLI11 are header-only and the same for every target, so
# their headers are taken from the build machine. They are copied into the
# build tree first: adding the build machine's /usr/include to the search
# path would bring its C library headers in front of the target's. The
# packages are then offered to the project's find_package() calls through
# CMAKE_FIND_PACKAGE_REDIRECTS_DIR.
#
# GoogleTest is compiled for the target from its sources (Debian's
# /usr/src/googletest) unless a target build of it is installed.

set(ORVANTA_HOST_INCLUDE_HINTS /usr/include /usr/local/include)
set(ORVANTA_CROSS_HEADERS ${CMAKE_BINARY_DIR}/cross-headers)

# orvanta_cross_header_package(<package> <header> <folder> <target>)
function(orvanta_cross_header_package package header folder target)
  find_path(ORVANTA_${package}_INCLUDE_DIR ${header} HINTS ${ORVANTA_HOST_INCLUDE_HINTS}
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  # The package's own version file, so that the project's version
  # requirement is checked as in a native build.
  find_file(ORVANTA_${package}_VERSION_FILE ${package}ConfigVersion.cmake
            HINTS /usr/share/cmake/${package} /usr/lib/cmake/${package}
                  /usr/local/share/cmake/${package} /usr/local/lib/cmake/${package}
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT ORVANTA_${package}_INCLUDE_DIR OR NOT ORVANTA_${package}_VERSION_FILE)
    message(FATAL_ERROR "${package}: ${header} or ${package}ConfigVersion.cmake not found on the "
                        "build machine")
  endif()
  file(COPY ${ORVANTA_${package}_INCLUDE_DIR}/${folder} DESTINATION ${ORVANTA_CROSS_HEADERS})
  string(TOLOWER ${package} lower)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES\n"
    "    INTERFACE_INCLUDE_DIRECTORIES \"${ORVANTA_CROSS_HEADERS}\")\n"
    "endif()\n")
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${lower}-config-version.cmake
    "include(\"${ORVANTA_${package}_VERSION_FILE}\")\n")
endfunction()

orvanta_cross_header_package(nlohmann_json nlohmann/json.hpp nlohmann nlohmann_json::nlohmann_json)
orvanta_cross_header_package(CLI11 CLI/CLI.hpp CLI CLI11::CLI11)
if(ORVANTA_BUILD_PYTHON)
  # pybind11 is header-only too; it is used with the Windows Python's headers.
  orvanta_cross_header_package(pybind11 pybind11/pybind11.h pybind11 pybind11::headers)
  # The Windows host's Python: its headers, and orvanta_windows_python_module().
  include(${CMAKE_CURRENT_LIST_DIR}/windows_python.cmake)
endif()

if(ORVANTA_BUILD_TESTS)
  find_package(GTest CONFIG QUIET)
  if(NOT GTest_FOUND)
    set(ORVANTA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
        "GoogleTest sources, compiled for the target of a cross build")
    if(NOT EXISTS ${ORVANTA_GOOGLETEST_SOURCE}/CMakeLists.txt)
      message(FATAL_ERROR "GoogleTest for the target: no sources in ${ORVANTA_GOOGLETEST_SOURCE}"
                          " (Debian package googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(${ORVANTA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # The targets (GTest::gtest, GTest::gmock, ...) exist now.
    file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/gtest-config.cmake "")
  endif()
endif()
