# The packages a user takes, made by cpack from a build tree once it is built:
#
#   Linux (preset default):    cpack --config build/default/CPackConfig.cmake -B build/default/packages
#     -> orvanta_<version>-1_<arch>.deb: the programs, the module where Debian's
#        python3 finds it, the man pages, the bash completion, the licence
#   Windows (preset windows):  cpack --config build/windows/CPackConfig.cmake -B build/windows/packages
#     -> Orvanta-<version>-win64.zip: the programs, Orvanta.pyd with its stub,
#        the licence, the README's Windows sections and a note of where each
#        file goes beside the host
#
# The tests of tests/packaging make both and check them.

set(CPACK_PACKAGE_NAME Orvanta)
set(CPACK_PACKAGE_VENDOR Orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "roulette strategy plug-in, simulated table and estimates")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CHECKSUM SHA256)
# The user's build folder and our own scratch files stay out of a source package.
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git/" "/node_modules/")

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-debian.cmake)
endif()

include(CPack)
