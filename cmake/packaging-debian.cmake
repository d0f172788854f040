# The .deb of cmake/packaging.cmake. Its files are those of a plain install
# (the programs, the man pages, the completion) but for the module: the
# component "python" puts it where `cmake --install` puts it for a user
# (ORVANTA_PYTHON_INSTALL_DIR), the component "debian" where a Debian package
# puts it, /usr/lib/python3/dist-packages, with the copyright file and the
# changelog that Debian asks of a package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
set(CPACK_DEBIAN_PACKAGE_NAME orvanta)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Orvanta <support@orvanta.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A roulette betting strategy for a desktop host application that plays online
roulette tables. The package holds the command orvanta, which estimates the
strategy's chances and plays it on a simulated table, the registration tool
Add_strategy_Orvanta, and the Python module Orvanta that the host imports.")
# The libraries of the programs and the module, found by dpkg-shlibdeps; the
# module is loaded by Debian's python3, the version it is built for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(ORVANTA_BUILD_PYTHON)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()

# Debian's man pages are compressed: those of the staging folder are, before
# the package is made of it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/packaging-compress-man-pages.cmake)

set(debian_doc ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${debian_doc} RENAME copyright
  COMPONENT debian EXCLUDE_FROM_ALL)

# Debian's changelog, compressed without a time stamp, as lintian asks; its
# date is SOURCE_DATE_EPOCH's where that is set.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.Debian)
file(WRITE ${changelog}
  "${CPACK_DEBIAN_PACKAGE_NAME} (${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${changelog_date}\n")
execute_process(COMMAND gzip -9nf ${changelog} RESULT_VARIABLE gzipped)
if(NOT gzipped EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${changelog}")
endif()
install(FILES ${changelog}.gz DESTINATION ${debian_doc} COMPONENT debian EXCLUDE_FROM_ALL)
