#include "registration/host_folder.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvanta::registration {

namespace fs = std::filesystem;

fs::path executable_directory() {
#ifdef _WIN32
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (size == 0) {
      throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                              "cannot find the program's own file");
    }
    if (size < name.size()) {
      name.resize(size);
      break;
    }
    name.resize(name.size() * 2);  // truncated: try a larger buffer
  }
  return fs::path(name).parent_path();
#else
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw std::system_error(error, "cannot find the program's own file");
  return self.parent_path();
#endif
}

fs::path base_path() {
#ifdef _WIN32
  // The wide environment holds the folder's name as the host set it; the
  // narrow one has it in the ANSI code page, without the characters that
  // this cannot show.
  const std::string_view variable = kUnpackDirVariable;
  const std::wstring name(variable.begin(), variable.end());
  std::wstring unpacked(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        GetEnvironmentVariableW(name.c_str(), unpacked.data(), static_cast<DWORD>(unpacked.size()));
    if (size == 0) break;  // unset or empty
    if (size < unpacked.size()) {
      unpacked.resize(size);
      return fs::path(unpacked);
    }
    unpacked.resize(size);  // too long for the buffer: size is what it needs
  }
#else
  const char* unpacked = std::getenv(kUnpackDirVariable);
  if (unpacked != nullptr && *unpacked != '\0') return fs::path(unpacked);
#endif
  return executable_directory();
}

}  // namespace orvanta::registration
