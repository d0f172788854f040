#include "registration/text_lines.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "base/join.h"

namespace orvanta::registration {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNewFileTag = ".orvanta-";
constexpr std::string_view kNewFileSuffix = ".tmp";
// Must agree with the %08x in new_name, which prints a 32-bit value as exactly this many digits:
// 255 becomes 000000ff.
constexpr std::size_t kUniqueDigits = 8;

// Where the folder itself refuses a new file, and only there, the target is
// written in place; any other failure stops the write.
bool folder_refuses_new_files(const std::system_error& error) {
  return error.code() == std::errc::permission_denied ||
         error.code() == std::errc::operation_not_permitted ||
         error.code() == std::errc::read_only_file_system;
}

// Lower case only, as %x prints it; a name with upper-case digits is no match.
template <typename Char>
bool is_hex_digit(Char c) {
  return (c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f'));
}

// The new file's name in the character type of the target's name; the part
// added to it is ASCII, the same in every character type.
template <typename Char>
std::basic_string<Char> new_name(std::basic_string_view<Char> target_name, std::uint32_t unique) {
  char digits[kUniqueDigits + 1];
  std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(unique));
  const std::string added = base::join({kNewFileTag, digits, kNewFileSuffix});
  std::basic_string<Char> name(1, Char('.'));
  name += target_name;
  name.append(added.begin(), added.end());
  return name;
}

template <typename Char>
bool starts_with_ascii(std::basic_string_view<Char> text, std::string_view prefix) {
  return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(),
                                                    [](char a, Char b) { return Char(a) == b; });
}

template <typename Char>
bool is_new_name_of(std::basic_string_view<Char> entry_name,
                    std::basic_string_view<Char> target_name) {
  const std::size_t size =
      1 + target_name.size() + kNewFileTag.size() + kUniqueDigits + kNewFileSuffix.size();
  // For the target a.js the size is 1 + 4 + 9 + 8 + 4 = 26. Settling the length first means that
  // the entry is not empty and that the digits read below lie inside it.
  if (entry_name.size() != size || entry_name.front() != Char('.')) return false;
  std::basic_string_view<Char> rest = entry_name.substr(1);
  if (rest.substr(0, target_name.size()) != target_name) return false;
  rest.remove_prefix(target_name.size());
  if (!starts_with_ascii(rest, kNewFileTag)) return false;
  rest.remove_prefix(kNewFileTag.size());
  for (std::size_t i = 0; i < kUniqueDigits; ++i) {
    if (!is_hex_digit(rest[i])) return false;
  }
  rest.remove_prefix(kUniqueDigits);
  return rest.size() == kNewFileSuffix.size() && starts_with_ascii(rest, kNewFileSuffix);
}

// Opens a new file beside `target` that no one else has, so that two writers
// never share a half-written file.
std::pair<std::unique_ptr<WritableFile>, fs::path> create_file_beside(FileSystem& files,
                                                                      const fs::path& target) {
  std::random_device entropy;
  // A name already taken is answered with a fresh random number, up to 17 tries in all (attempts 0
  // to 16); another error is thrown on at once.
  for (int attempt = 0;; ++attempt) {
    const fs::path candidate = new_file_beside(target, static_cast<std::uint32_t>(entropy()));
    try {
      return {files.create(candidate, target), candidate};
    } catch (const std::system_error& error) {
      if (error.code() != std::errc::file_exists || attempt == 16) throw;
    }
  }
}

// Removes the new file unless it has replaced the target.
class RemoveUnlessKept {
 public:
  RemoveUnlessKept(FileSystem& files, fs::path file) : files_(files), file_(std::move(file)) {}
  RemoveUnlessKept(const RemoveUnlessKept&) = delete;
  RemoveUnlessKept& operator=(const RemoveUnlessKept&) = delete;
  ~RemoveUnlessKept() {
    if (kept_) return;
    try {
      files_.remove(file_);
    } catch (const std::exception&) {
      // Left for the next registration run, which removes what its
      // predecessors left; the write's own failure is the one to report.
    }
  }
  void keep() { kept_ = true; }

 private:
  FileSystem& files_;
  fs::path file_;
  bool kept_ = false;
};

void write_all(WritableFile& out, std::string_view text) {
  // Flushing and closing belong to the write, so an exception from either stops write_lines before
  // its rename.
  out.write(text);
  out.flush();
  out.close();
}

}  // namespace

std::string with_line_breaks(std::string_view lf_text, std::string_view line_break) {
  return base::join(base::split_at(lf_text, '\n'), line_break);
}

std::string fitted_line_breaks(std::string_view text, std::string_view line_break) {
  std::vector<std::string_view> pieces = base::split_at(text, '\n');
  for (std::size_t k = 0; k + 1 < pieces.size(); ++k) {
    if (!pieces[k].empty() && pieces[k].back() == '\r') pieces[k].remove_suffix(1);
  }
  return base::join(pieces, line_break);
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

std::string_view line_text(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(0, line.size() - 2);
  if (line.ends_with('\n')) return line.substr(0, line.size() - 1);
  return line;
}

std::string_view line_break_of(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.ends_with("\r\n")) return "\r\n";
    if (line.ends_with('\n')) return "\n";
  }
  return kLineBreak;
}

std::vector<std::string> read_lines(FileSystem& files, const fs::path& file) {
  return split_lines(files.read(file));
}

std::vector<std::string> read_lines(const fs::path& file) {
  return read_lines(real_file_system(), file);
}

Written write_lines(FileSystem& files, const fs::path& file,
                    const std::vector<std::string>& lines) {
  const WriteTarget resolved = files.resolve(file);
  const fs::path& target = resolved.file;
  const std::string text = base::join(lines);
  if (!resolved.in_folder) {
    write_all(*files.rewrite(target), text);
    return Written::kThroughLink;
  }

  std::pair<std::unique_ptr<WritableFile>, fs::path> created;
  try {
    created = create_file_beside(files, target);
  } catch (const std::system_error& error) {
    if (!folder_refuses_new_files(error)) throw;
    write_all(*files.rewrite(target), text);
    return Written::kInPlace;
  }
  RemoveUnlessKept cleanup(files, created.second);  // outlives the file, which closes first
  write_all(*created.first, text);
  files.rename(created.second, target);
  cleanup.keep();
  return Written::kReplaced;
}

Written write_lines(const fs::path& file, const std::vector<std::string>& lines) {
  return write_lines(real_file_system(), file, lines);
}

std::string new_file_name(std::string_view target_name, std::uint32_t unique) {
  return new_name(target_name, unique);
}

fs::path new_file_beside(const fs::path& target, std::uint32_t unique) {
  using Char = fs::path::value_type;
  const fs::path name = target.filename();
  fs::path file = target;
  // Only the last path component changes, so the later rename stays within one folder.
  file.replace_filename(new_name(std::basic_string_view<Char>(name.native()), unique));
  return file;
}

bool is_new_file_of(const fs::path& entry_name, const fs::path& target_name) {
  using Char = fs::path::value_type;
  return is_new_name_of(std::basic_string_view<Char>(entry_name.native()),
                        std::basic_string_view<Char>(target_name.native()));
}

}  // namespace orvanta::registration
