# The Python of a Windows host, for cross-building the extension module with
# mingw-w64: the headers of CPython's Windows build and an import library
# for its DLL, both made here, since no Windows Python can be found or run.
#
# ORVANTA_WINDOWS_PYTHON_VERSION (default 3.11) is the host's CPython X.Y.
# Its headers (Include/ and the Windows PC/pyconfig.h) are fetched once
# from Debian's source package pythonX.Y by
# scripts/fetch-windows-python-headers.sh into the build folder, or taken
# from ORVANTA_WINDOWS_PYTHON_HEADERS (a folder with Include/ and
# PC/pyconfig.h, or the include/ folder of an installed Python for Windows).
#
# Included by cmake/cross_dependencies.cmake.
#
# orvanta_windows_python_module(<target> <output name> SOURCES <files...> LIBS <targets...>)
# builds <output name>.pyd. Its objects are compiled first; the Python
# symbols that they import are written to a .def file for pythonXY.dll, and
# mingw's dlltool makes the import library from it, so the module is linked
# against exactly the API that it uses and no foreign binary is needed.

set(ORVANTA_WINDOWS_PYTHON_VERSION 3.11 CACHE STRING
    "CPython version X.Y of the Windows host that loads the module")
set(ORVANTA_WINDOWS_PYTHON_HEADERS "" CACHE PATH
    "Headers of CPython for Windows (Include/ and PC/pyconfig.h, or an installed Python's include/); empty: fetched from Debian")

if(NOT ORVANTA_WINDOWS_PYTHON_VERSION MATCHES "^3\\.([0-9]+)$")
  message(FATAL_ERROR "ORVANTA_WINDOWS_PYTHON_VERSION must be 3.Y, not "
                      "\"${ORVANTA_WINDOWS_PYTHON_VERSION}\"")
endif()
set(ORVANTA_WINDOWS_PYTHON_DLL python3${CMAKE_MATCH_1}.dll)

if(ORVANTA_WINDOWS_PYTHON_HEADERS)
  set(windows_python_headers ${ORVANTA_WINDOWS_PYTHON_HEADERS})
else()
  set(windows_python_headers ${CMAKE_BINARY_DIR}/windows-python/${ORVANTA_WINDOWS_PYTHON_VERSION})
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-windows-python-headers.sh
            ${ORVANTA_WINDOWS_PYTHON_VERSION} ${windows_python_headers}
    RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "The headers of CPython ${ORVANTA_WINDOWS_PYTHON_VERSION} for Windows "
                        "could not be fetched (see the messages above)")
  endif()
endif()
# The layout of CPython's sources (Include/, PC/pyconfig.h), or that of an
# installed Python for Windows (include/ with pyconfig.h in it).
if(EXISTS ${windows_python_headers}/Python.h AND EXISTS ${windows_python_headers}/pyconfig.h)
  set(ORVANTA_WINDOWS_PYTHON_INCLUDE_DIRS ${windows_python_headers})
else()
  set(ORVANTA_WINDOWS_PYTHON_INCLUDE_DIRS ${windows_python_headers}/Include
      ${windows_python_headers}/PC)
endif()
foreach(header Python.h patchlevel.h pyconfig.h)
  find_file(header_path ${header} PATHS ${ORVANTA_WINDOWS_PYTHON_INCLUDE_DIRS}
            NO_DEFAULT_PATH NO_CACHE NO_CMAKE_FIND_ROOT_PATH)
  if(NOT header_path)
    message(FATAL_ERROR "${header} is missing in ${windows_python_headers} (Include/ and "
                        "PC/pyconfig.h, or the include/ folder of a Python for Windows)")
  endif()
  if(header STREQUAL "patchlevel.h")
    file(STRINGS ${header_path} headers_version REGEX "^#define PY_VERSION[ \t]+\"")
  endif()
  unset(header_path)
endforeach()
if(NOT headers_version MATCHES "\"${ORVANTA_WINDOWS_PYTHON_VERSION}\\.")
  message(FATAL_ERROR "The headers in ${windows_python_headers} are not those of CPython "
                      "${ORVANTA_WINDOWS_PYTHON_VERSION}: ${headers_version}")
endif()

# Imported, so that the headers are system headers: our warnings are not theirs.
# PC/pyconfig.h derives MS_WIN64 from _WIN64 for MSVC alone; without it a
# GCC build would take the 32-bit sizes (SIZEOF_VOID_P 4, a 32-bit
# Py_ssize_t in places) and disagree with the 64-bit DLL.
# tests/windows/python_abi_check.cc holds the sizes to the compiler's.
add_library(orvanta_windows_python_headers INTERFACE IMPORTED)
set_target_properties(orvanta_windows_python_headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ORVANTA_WINDOWS_PYTHON_INCLUDE_DIRS}"
  INTERFACE_COMPILE_DEFINITIONS MS_WIN64)

find_package(Python3 REQUIRED COMPONENTS Interpreter)  # the build machine's, for the tools
find_program(ORVANTA_MINGW_NM NAMES ${ORVANTA_MINGW_TRIPLET}-nm REQUIRED)
find_program(ORVANTA_MINGW_DLLTOOL NAMES ${ORVANTA_MINGW_TRIPLET}-dlltool REQUIRED)
find_program(ORVANTA_MINGW_OBJDUMP NAMES ${ORVANTA_MINGW_TRIPLET}-objdump REQUIRED)

function(orvanta_windows_python_module target output_name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(pybind11 2.10 CONFIG REQUIRED)

  add_library(${target}_objects OBJECT ${ARG_SOURCES})
  target_link_libraries(${target}_objects PRIVATE pybind11::headers
    orvanta_windows_python_headers ${ARG_LIBS})
  # pybind11's many template instances can pass the 32768 sections of a
  # plain COFF object (unoptimised builds do).
  target_compile_options(${target}_objects PRIVATE -Wa,-mbig-obj)
  # Only PyInit_<name> is exported, as pybind11 does on every platform.
  set_target_properties(${target}_objects PROPERTIES CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_python_dll)
  get_filename_component(dll_stem ${ORVANTA_WINDOWS_PYTHON_DLL} NAME_WE)
  set(import_library ${dir}/lib${dll_stem}.dll.a)
  file(GENERATE OUTPUT ${dir}/objects.txt
       CONTENT "$<JOIN:$<TARGET_OBJECTS:${target}_objects>,\n>\n")
  add_custom_command(
    OUTPUT ${import_library} ${dir}/${dll_stem}.def
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/python_import_library.py
            --nm ${ORVANTA_MINGW_NM} --dlltool ${ORVANTA_MINGW_DLLTOOL}
            --dll ${ORVANTA_WINDOWS_PYTHON_DLL} --objects ${dir}/objects.txt
            --def ${dir}/${dll_stem}.def --library ${import_library}
            ${ORVANTA_WINDOWS_PYTHON_INCLUDE_DIRS}
    DEPENDS $<TARGET_OBJECTS:${target}_objects> ${dir}/objects.txt
            ${PROJECT_SOURCE_DIR}/cmake/python_import_library.py
    COMMENT "Import library for ${ORVANTA_WINDOWS_PYTHON_DLL} from the symbols that ${output_name} uses"
    VERBATIM)
  add_custom_target(${target}_import_library DEPENDS ${import_library})

  add_library(${target} MODULE $<TARGET_OBJECTS:${target}_objects>)
  add_dependencies(${target} ${target}_import_library)
  # The C++ runtime, libgcc and winpthread are linked in (the toolchain's
  # -static): beside the module the host needs nothing but its Python.
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} ${import_library})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name} PREFIX "" SUFFIX ".pyd"
    LINK_DEPENDS ${import_library} ORVANTA_PYTHON_DEF ${dir}/${dll_stem}.def)
endfunction()
