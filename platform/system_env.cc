#include "platform/system_env.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/regular_file.h"

#ifdef _WIN32
#include "platform/windows.h"
#endif

namespace orvanta {

namespace {

namespace fs = std::filesystem;

// The largest text file read whole: far more than any settings file holds
// and far less than would strain the memory.
constexpr std::uintmax_t kLargestText = 256u << 20;

#ifdef _WIN32

[[noreturn]] void windows_failure(const char* what) {
  throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), what);
}

std::wstring to_wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (wide_size == 0) {
    throw std::invalid_argument("not a UTF-8 text: an environment variable's name must be one");
  }
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), wide_size);
  return wide;
}

std::string to_utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int utf8_size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (utf8_size == 0) windows_failure("WideCharToMultiByte");
  std::string utf8(static_cast<std::size_t>(utf8_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), utf8_size, nullptr, nullptr);
  return utf8;
}

// The text with every LF that is not already part of a CR LF written as
// CR LF, the platform's line break. (A text-mode stream would turn a CR LF
// of the text into CR CR LF.)
std::string with_platform_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

#endif  // _WIN32

class SystemEnv final : public Env {
 public:
  std::optional<std::string> get_variable(std::string_view name) override {
#ifdef _WIN32
    // The wide environment holds the value as set, whatever the ANSI code
    // page can show.
    const std::wstring wide_name = to_wide(name);
    std::wstring value(256, L'\0');
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
      if (length == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        if (error != ERROR_SUCCESS) windows_failure("GetEnvironmentVariableW");
        return std::string();
      }
      // A value too long for the buffer gives the size it needs instead.
      if (length < value.size()) {
        value.resize(length);
        return to_utf8(value);
      }
      value.resize(length);
    }
#else
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
#endif
  }

  void create_directories(const fs::path& dir) override { fs::create_directories(dir); }

  // Only a regular file is looked at, read or written: a FIFO or a link in
  // its place is refused at once (a FIFO would block the read for ever).
  std::uintmax_t file_size(const fs::path& file) override {
    return platform::regular_file_size(file);
  }

  std::string read_text(const fs::path& file) override {
    return platform::RegularFile::open(file, platform::FileAccess::kRead).read_all(kLargestText);
  }

  void write_text(const fs::path& file, std::string_view text) override {
#ifdef _WIN32
    const std::string converted = with_platform_line_breaks(text);
    text = converted;
#endif
    // In place: the file is the host's, which may hold it open.
    platform::RegularFile::open(file, platform::FileAccess::kReplace).write(text);
  }
};

}  // namespace

Env& system_env() {
  static SystemEnv env;
  return env;
}

}  // namespace orvanta
