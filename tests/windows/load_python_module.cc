// Loads an extension module as CPython for Windows does, with a stand-in
// for the Python DLL loaded first, and finds its PyInit_<name>; does not
// call it.
//
//   load_python_module <python DLL> <module.pyd>
//
// Exits with 0 when the module loads and exports its init, 1 otherwise.
// Under Wine, a path from the build machine ("/...") is taken on drive Z:.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring windows_path(const char* path) {
  std::string text = path;
  if (!text.empty() && text.front() == '/') text = "Z:" + text;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string module_stem(std::string path) {
  path = path.substr(path.find_last_of("/\\") + 1);
  return path.substr(0, path.find('.'));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: load_python_module <python DLL> <module.pyd>\n", stderr);
    return 2;
  }
  // python.exe has its DLL loaded already; the module's imports bind to it by name.
  if (LoadLibraryW(windows_path(argv[1]).c_str()) == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", argv[1], GetLastError());
    return 1;
  }
  // The flags with which CPython 3.8 and later load an extension module.
  HMODULE module =
      LoadLibraryExW(windows_path(argv[2]).c_str(), nullptr,
                     LOAD_LIBRARY_SEARCH_DEFAULT_DIRS | LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR);
  if (module == nullptr) {
    std::fprintf(stderr, "cannot load %s: error %lu\n", argv[2], GetLastError());
    return 1;
  }
  const std::string init = "PyInit_" + module_stem(argv[2]);
  if (GetProcAddress(module, init.c_str()) == nullptr) {
    std::fprintf(stderr, "%s does not export %s\n", argv[2], init.c_str());
    return 1;
  }
  std::printf("%s loaded, %s found\n", argv[2], init.c_str());
  return 0;
}
