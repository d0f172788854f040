# The Windows archive of cmake/packaging.cmake: the files of a plain install
# (bin/orvanta.exe, bin/Add_strategy_Orvanta.exe, Orvanta.pyd and its stub
# Orvanta.pyi) with the licence, the README's Windows sections and a note of
# where each file goes, as text files with Windows line ends. The programs
# and the module are linked statically: no DLL goes with them.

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

# The README from its section "Windows" up to the section after "The plug-in
# on Windows" (its native build with Visual Studio included).
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "\n## Windows\n" begin)
string(FIND "${readme}" "\n## The plug-in on Windows\n" plugin)
if(begin EQUAL -1 OR plugin EQUAL -1)
  message(FATAL_ERROR "README.md lacks the sections \"Windows\" and \"The plug-in on Windows\"")
endif()
math(EXPR begin "${begin} + 1")
math(EXPR after_plugin "${plugin} + 1")
string(SUBSTRING "${readme}" ${after_plugin} -1 rest)
string(FIND "${rest}" "\n## " end)
if(end EQUAL -1)
  string(SUBSTRING "${readme}" ${begin} -1 windows_readme)
else()
  math(EXPR length "${after_plugin} + ${end} + 1 - ${begin}")
  string(SUBSTRING "${readme}" ${begin} ${length} windows_readme)
endif()
write_windows_text(${text_dir}/README-Windows.txt "${windows_readme}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE)

# The host's Python: that of the cross build (cmake/windows_python.cmake), or
# the one that a native build is made for.
if(NOT ORVANTA_WINDOWS_PYTHON_DLL)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(ORVANTA_WINDOWS_PYTHON_VERSION ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  set(ORVANTA_WINDOWS_PYTHON_DLL python${Python3_VERSION_MAJOR}${Python3_VERSION_MINOR}.dll)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/packaging-windows-install.txt.in ${text_dir}/INSTALL.txt
  @ONLY NEWLINE_STYLE CRLF)

install(FILES ${text_dir}/LICENSE.txt ${text_dir}/README-Windows.txt ${text_dir}/INSTALL.txt
  DESTINATION .)
