#include "cli/help_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace orvanta::cli {

namespace {

constexpr std::size_t kUnknownWidth = 80;
constexpr std::string_view kExamplesHeading = "Examples:";
// A broken command goes on this much further in than its first line.
constexpr std::size_t kCommandIndent = 4;

struct Examples {
  std::string_view command;  // "" for the command itself
  std::vector<std::string_view> lines;
};

// Each one runs as it stands, in a few seconds at most.
const std::array<Examples, 8>& all_examples() {
  static const std::array<Examples, 8> examples{{
      {"",
       {"orvanta percentage --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 "
        "--seed 1",
        "orvanta odds --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 3 "
        "--mode Conservative",
        "orvanta live --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 3 "
        "--mode Conservative --seed 1 --out live-run",
        "orvanta live --help"}},
      {"simulate",
       {"orvanta simulate --base-unit 1 --initial-balance 100 --goal 3 --max-loss 50 "
        "--spins 0,20,5,8",
        "orvanta simulate --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 "
        "--seed 7 --json"}},
      {"percentage",
       {"orvanta percentage --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 "
        "--seed 1",
        "orvanta percentage --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 "
        "--prog 3 --seed 1 --threads 2"}},
      {"optimal-base-unit",
       {"orvanta optimal-base-unit --casino Stake_com --table \"Instant Roulette\" "
        "--initial-balance 100 --goal 10 --max-loss 50 --seed 1",
        "orvanta optimal-base-unit --casino Stake_com --table \"Instant Roulette\" "
        "--initial-balance 100 --goal 10 --max-loss 50 --exact"}},
      {"odds",
       {"orvanta odds --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50",
        "orvanta odds --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 3 "
        "--mode Conservative --json",
        "orvanta odds --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 3 "
        "--max-rounds 100 --depth"}},
      {"advise",
       {"orvanta advise --initial-balance 100 --goal 10 --max-loss 50 --casino Stake_com "
        "--table \"Instant Roulette\" --currency USD",
        "orvanta advise --initial-balance 100 --goal 10 --max-loss 50 --prog 4 --mode Agressive"}},
      {"odds-map",
       {"orvanta odds-map --base-unit 0.1 --initial-balance 100 --goal 20 --max-loss 80 "
        "--prog 3 --mode Conservative --steps 5 --out map.svg"}},
      {"live",
       {"orvanta live --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 3 "
        "--mode Conservative --pause 2 --pause-time 1 --live-stats --seed 1 --out live-run "
        "--report",
        "orvanta live --base-unit 0.1 --initial-balance 100 --goal 10 --max-loss 50 --prog 2 "
        "--mode Agressive --seed 7 --out live-run --json"}},
  }};
  return examples;
}

std::size_t width_of_terminal() {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info) == 0) return 0;
  return static_cast<std::size_t>(info.srWindow.Right - info.srWindow.Left + 1);
#else
  if (isatty(STDOUT_FILENO) == 0) return 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
#endif
}

// COLUMNS as a whole number, or 0.
std::size_t width_of_columns() {
  const char* columns = std::getenv("COLUMNS");
  if (columns == nullptr || *columns == '\0') return 0;
  std::size_t width = 0;
  for (const char* digit = columns; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9' || width > 100000) return 0;
    width = width * 10 + static_cast<std::size_t>(*digit - '0');
  }
  return width;
}

// The columns that `text` takes: one per character of its UTF-8.
std::size_t columns_of(std::string_view text) {
  std::size_t columns = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++columns;
  }
  return columns;
}

// The byte offset at which the first `columns` columns of `text` end.
std::size_t offset_of_column(std::string_view text, std::size_t columns) {
  std::size_t seen = 0;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    if ((static_cast<unsigned char>(text[offset]) & 0xC0U) != 0x80U) {
      if (seen == columns) return offset;
      ++seen;
    }
  }
  return text.size();
}

// Where a broken line goes on: under an option's description (the text
// after the first gap of two spaces), a little further in than an option's
// name, else under the line's first word.
std::size_t hanging_indent(std::string_view line, std::size_t width) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t gap = line.find("  ", first);
  if (gap != std::string_view::npos) {
    const std::size_t description = line.find_first_not_of(' ', gap);
    if (description != std::string_view::npos && description <= width / 2) {
      return columns_of(line.substr(0, description));
    }
  }
  if (line[first] == '-') return first + kCommandIndent;
  return first;
}

// The byte offsets of the spaces of `text` at which a line may break: each
// space that ends a word; in a command, not within quotes.
std::vector<std::size_t> breaks_of(std::string_view text, bool command) {
  std::vector<std::size_t> breaks;
  bool quoted = false;
  for (std::size_t at = 1; at < text.size(); ++at) {
    if (command && text[at - 1] == '"') quoted = !quoted;
    if (text[at] == ' ' && text[at - 1] != ' ' && !quoted) breaks.push_back(at);
  }
  return breaks;
}

// Appends `line` to `out`, broken into lines of at most `width` columns;
// each part keeps its own spacing.
void wrap_line(std::string_view line, std::size_t width, bool command, std::string& out) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos || columns_of(line) <= width) {
    out.append(first == std::string_view::npos ? std::string_view() : line);
    out += '\n';
    return;
  }
  const std::size_t indent =
      std::min(command ? first + kCommandIndent : hanging_indent(line, width), width / 2);
  // A broken command keeps room for its " \".
  const std::size_t room = command ? width - 2 : width;
  std::string_view rest = line;
  for (bool first_part = true;; first_part = false) {
    const std::string lead = first_part ? std::string() : std::string(indent, ' ');
    if (columns_of(lead) + columns_of(rest) <= width) {
      out += lead;
      out.append(rest);
      out += '\n';
      return;
    }
    const std::size_t fits = offset_of_column(rest, room - columns_of(lead));
    std::size_t cut = 0;
    for (const std::size_t at : breaks_of(rest, command)) {
      if (at > fits) break;
      if (rest.find_first_not_of(' ') < at) cut = at;
    }
    // A word longer than a line is cut within.
    if (cut == 0) cut = std::max<std::size_t>(fits, 1);
    out += lead;
    out.append(rest.substr(0, cut));
    if (command) out += " \\";
    out += '\n';
    rest.remove_prefix(cut);
    const std::size_t next = rest.find_first_not_of(' ');
    if (next == std::string_view::npos) return;
    rest.remove_prefix(next);
  }
}

// Names an option's short and long forms as "-h, --help", as the
// registration tool and most programs do.
class OptionNamesFormatter final : public CLI::Formatter {
 public:
  std::string make_option_name(const CLI::Option* option, bool positional) const override {
    std::string names = CLI::Formatter::make_option_name(option, positional);
    for (std::size_t at = names.find(','); at != std::string::npos; at = names.find(',', at + 2)) {
      names.insert(at + 1, " ");
    }
    return names;
  }
};

class WrappingFormatter final : public CLI::Formatter {
 public:
  std::string make_help(const CLI::App* app, std::string name,
                        CLI::AppFormatMode mode) const override {
    const std::size_t width = help_width();
    // The options' names take at most 30 columns, and fewer on a narrow
    // terminal, to leave room for what they do.
    OptionNamesFormatter plain;
    plain.column_width(std::min<std::size_t>(30, width * 2 / 5));
    return wrap_help(plain.make_help(app, std::move(name), mode), width);
  }
};

std::string examples_section(const Examples& examples) {
  // CLI11 ends the footer with a newline of its own.
  std::string text = "\n" + std::string(kExamplesHeading);
  for (std::string_view line : examples.lines) {
    text += "\n  ";
    text += line;
  }
  return text;
}

}  // namespace

std::size_t help_width() {
  std::size_t width = width_of_columns();
  if (width == 0) width = width_of_terminal();
  if (width == 0) width = kUnknownWidth;
  return std::max(width, kNarrowestHelp);
}

std::string wrap_help(std::string_view text, std::size_t width) {
  width = std::max(width, kNarrowestHelp);
  std::string out;
  bool in_examples = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line == kExamplesHeading) {
      in_examples = true;
    } else if (!line.empty() && line.front() != ' ') {
      in_examples = false;
    }
    wrap_line(line, width, in_examples && !line.empty() && line.front() == ' ', out);
    if (end == std::string_view::npos) {
      out.pop_back();  // the text had no last newline
      break;
    }
    text.remove_prefix(end + 1);
  }
  return out;
}

void add_help_text(CLI::App& app) {
  const auto formatter = std::make_shared<WrappingFormatter>();
  app.formatter(formatter);
  for (const Examples& examples : all_examples()) {
    CLI::App* command =
        examples.command.empty() ? &app : app.get_subcommand(std::string(examples.command));
    command->formatter(formatter);
    std::string footer = command->get_footer();
    // The examples come after a blank line.
    if (!footer.empty() && footer.back() != '\n') footer += '\n';
    command->footer(footer + examples_section(examples).substr(footer.empty() ? 1 : 0));
  }
}

}  // namespace orvanta::cli
