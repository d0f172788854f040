# The Windows archive of cmake/packaging.cmake: the files of a plain install
# (bin/orvanta.exe, bin/Add_strategy_Orvanta.exe, Orvanta.pyd and its stub
# Orvanta.pyi) with the licence, a README for the host's user on Windows and
# a note of where each file goes, as text files with Windows line ends. The
# programs and the module are linked statically: no DLL goes with them.

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)

set(text_dir ${PROJECT_BINARY_DIR}/packaging)
# A text as a Windows text file, with CR LF line ends.
function(write_windows_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
write_windows_text(${text_dir}/LICENSE.txt "${license}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE)

# The host's Python: that of the cross build (cmake/windows_python.cmake), or
# the one that a native build is made for.
if(NOT ORVANTA_WINDOWS_PYTHON_DLL)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ORVANTA_WINDOWS_PYTHON_VERSION ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  set(ORVANTA_WINDOWS_PYTHON_DLL python${Python3_VERSION_MAJOR}${Python3_VERSION_MINOR}.dll)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging-windows-install.txt.in ${text_dir}/INSTALL.txt
  @ONLY NEWLINE_STYLE CRLF)
# The README of the archive, for the host's user on Windows: what it holds,
# where each file goes, how to choose Orvanta in the host, how to check.
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging-windows-readme.txt.in
  ${text_dir}/README-Windows.txt @ONLY NEWLINE_STYLE CRLF)

install(FILES ${text_dir}/LICENSE.txt ${text_dir}/README-Windows.txt ${text_dir}/INSTALL.txt
  DESTINATION .)
