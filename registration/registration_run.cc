#include "registration/registration_run.h"

#include <cstdlib>
#include <exception>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "registration/code_insertion.h"
#include "registration/text_lines.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvanta::registration {

namespace {

namespace fs = std::filesystem;

struct Line {
  std::size_t leading_blanks;
  std::string_view text;
  std::size_t trailing_blanks = 0;
};

std::string blanks_around(const Line& line) {
  return std::string(line.leading_blanks, ' ') + std::string(line.text) +
         std::string(line.trailing_blanks, ' ');
}

// A line break, then every line with its own line break.
std::string fragment(std::initializer_list<Line> lines) {
  std::string text = "\n";
  for (const auto& line : lines) text += blanks_around(line) + "\n";
  return text;
}

// The fragment's first line of text without the blanks around it: what a
// file that already went through this step holds.
std::string signature(std::string_view code) {
  for (const auto& line : split_lines(code)) {
    const auto first = line.find_first_not_of(" \n");
    if (first == std::string::npos) continue;
    return line.substr(first, line.find_last_not_of(" \n") - first + 1);
  }
  return std::string(code);
}

bool already_holds(const std::string& file_path, std::string_view code) {
  const std::string mark = signature(code);
  std::vector<std::string> lines;
  try {
    lines = read_lines(file_path);
  } catch (const std::exception&) {
    return false;  // not skipped: the step itself reports why the file cannot be read
  }
  for (const auto& line : lines) {
    if (line.find(mark) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

const std::string code1 = fragment({
    {44, R"(<option value="Orvanta">Orvanta</option>)"},
});

const std::string code2 = fragment({
    {36, R"(<div id="prog_container" class="hidden">)"},
    {40,
     R"(<input type="number" id="prog_input" name="prog" placeholder="Progression after first loss" min="2">)",
     20},
});

const std::string code3 = fragment({
    {0, "toggleOrvantaOptions();"},
});

const std::string code4 = fragment({
    {0, "function toggleOrvantaOptions() {"},
    {4, "var strategyDropdown = document.getElementById('option_menu_strategy');"},
    {4,
     "var progContainer = document.getElementById('prog_container'); // The container for the "
     "input"},
    {4, "var progInput = document.getElementById('prog_input'); // The input field"},
    {0, ""},
    {4, "strategyDropdown.addEventListener('change', function () {"},
    {8, "if (this.value === 'Orvanta') {"},
    {12, "progContainer.classList.remove('hidden'); // Show the container"},
    {12, "progInput.setAttribute('required', 'required'); // Make the input required"},
    {8, "} else {"},
    {12, "progContainer.classList.add('hidden'); // Hide the container"},
    {12, "progInput.removeAttribute('required'); // Remove the required attribute"},
    {12, R"(progInput.value = ""; // Reset the input value)"},
});

const std::string A1 = blanks_around({0, R"(<option value="Quillmere">Quillmere</option>)", 1});
const std::string A2 = blanks_around(
    {40,
     R"(<input type="number" id="ebrisa_center_input" name="ebrisa_center" placeholder="Your lucky number" min="1" max="36">)"});
const std::string A3 = "toggleTilloryOptions();";
const std::string A4 = R"(ebrisaInput.value = "";)";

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
  const char* unpacked = std::getenv(kUnpackDirVariable);
  if (unpacked != nullptr && *unpacked != '\0') return fs::path(unpacked);
  return executable_directory();
}

void registration_run(const fs::path& base, std::ostream& out) {
  const std::string file_path_html = (base / "index.html").string();
  const std::string file_path_js = (base / "scripts.js").string();

  if (!already_holds(file_path_html, code1)) add_code_after_line(file_path_html, code1, A1, out);
  if (!already_holds(file_path_html, code2)) {
    add_code_after_two_lines(file_path_html, code2, A2, out);
  }
  if (!already_holds(file_path_js, code3)) add_code_after_line(file_path_js, code3, A3, out);
  if (!already_holds(file_path_js, code4)) {
    add_code_after_three_lines(file_path_js, code4, A4, out);
  }
}

}  // namespace orvanta::registration
