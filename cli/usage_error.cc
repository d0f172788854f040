#include "cli/usage_error.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "base/join.h"

namespace orvanta::cli {

namespace {

// Edits (a letter put in, taken out, changed, or two neighbours swapped)
// that turn `a` into `b`.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// "; did you mean 'x'?" for the nearest of `known`, or nothing.
std::string suggestion(const std::string& word, const std::vector<std::string>& known) {
  const auto nearest = nearest_name(word, known);
  return nearest ? "; did you mean '" + *nearest + "'?" : "";
}

// The names that a command line may give a command's options: --long and -s.
std::vector<std::string> option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
  }
  return names;
}

// The subcommands that help shows; a hidden one has no group.
std::vector<const CLI::App*> shown_subcommands(CLI::App& app) {
  std::vector<const CLI::App*> shown;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (!command->get_group().empty()) shown.push_back(command);
  }
  return shown;
}

// The option of `command` whose long names hold `name` in full or, else,
// the long name that `name` starts, if only one does; throws for several.
std::string long_option_name(const CLI::App& command, const std::string& name) {
  std::vector<std::string> starting;
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& long_name : option->get_lnames()) {
      if (long_name == name) return name;
      if (long_name.compare(0, name.size(), name) == 0) starting.push_back(long_name);
    }
  }
  if (starting.size() == 1) return starting.front();
  if (starting.empty()) return name;
  std::vector<std::string> options;
  for (const std::string& long_name : starting) options.push_back("--" + long_name);
  std::string of = "orvanta";
  if (command.get_parent() != nullptr) of += " " + command.get_name();
  throw CLI::ParseError(
      "ambiguous option '--" + name + "' of " + of + ": it could be " + base::join(options, ", "),
      CLI::ExitCodes::ExtrasError);
}

// The subcommand of `app` that `word` names, if one does.
const CLI::App* named_subcommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->check_name(word)) return command;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> command_line_words(const CLI::App& app, int argc,
                                            const char* const* argv) {
  std::vector<std::string> words;
  const CLI::App* command = &app;
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (options_end) {
      words.push_back(std::move(word));
      continue;
    }
    if (word == "--") {
      options_end = true;
    } else if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
      const std::size_t equals = word.find('=');
      const std::string name = word.substr(2, equals == std::string::npos ? equals : equals - 2);
      const std::string value = equals == std::string::npos ? "" : word.substr(equals);
      if (!name.empty()) word = "--" + long_option_name(*command, name) + value;
    } else if (command == &app && !word.empty() && word[0] != '-') {
      if (const CLI::App* named = named_subcommand(app, word)) command = named;
    }
    words.push_back(std::move(word));
  }
  std::reverse(words.begin(), words.end());
  return words;
}

void add_usage_check(CLI::App& command, std::function<void()> check) {
  // The checks of each command, held by the callback that runs them: once
  // the command is gone, its entry has expired and a new command at the
  // same address starts afresh.
  using Checks = std::vector<std::function<void()>>;
  static std::map<const CLI::App*, std::weak_ptr<Checks>> all_checks;
  std::shared_ptr<Checks> checks = all_checks[&command].lock();
  if (!checks) {
    checks = std::make_shared<Checks>();
    all_checks[&command] = checks;
    command.parse_complete_callback([checks] {
      for (const auto& each : *checks) each();
    });
  }
  checks->push_back(std::move(check));
}

std::optional<std::string> nearest_name(const std::string& word,
                                        const std::vector<std::string>& known) {
  // The dashes of an option are no letters of its name.
  const std::size_t letters = word.size() - std::min(word.find_first_not_of('-'), word.size());
  const std::size_t allowed = std::max<std::size_t>(1, letters / 3);
  std::optional<std::string> best;
  std::size_t best_distance = allowed + 1;
  for (const std::string& name : known) {
    const std::size_t distance = edit_distance(word, name);
    if (distance < best_distance) {
      best = name;
      best_distance = distance;
    }
  }
  return best;
}

int report_usage_error(CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
  std::string message;
  const auto chosen = app.get_subcommands();
  if (chosen.empty()) {
    // A first word that is not an option was meant as the subcommand.
    const std::vector<std::string> words = app.remaining();
    if (!words.empty() && !words.front().empty() && words.front()[0] != '-') {
      const auto shown = shown_subcommands(app);
      std::vector<std::string> names;
      for (const CLI::App* command : shown) names.push_back(command->get_name());
      message = "unknown subcommand '" + words.front() + "'; the subcommands are " +
                base::join(names, ", ") + suggestion(words.front(), names);
    } else if (!words.empty() && words.front().size() > 1) {
      // A mistyped option of the command itself, when one is near.
      const std::string name = words.front().substr(0, words.front().find('='));
      const std::string near = suggestion(name, option_names(app));
      if (!near.empty()) message = "unknown option '" + name + "' of orvanta" + near;
    }
  } else {
    for (const CLI::App* command : chosen) {
      for (const std::string& word : command->remaining()) {
        if (word.size() < 2 || word[0] != '-') continue;
        const std::string name = word.substr(0, word.find('='));
        message = "unknown option '" + name + "' of orvanta " + command->get_name() +
                  suggestion(name, option_names(*command));
        break;
      }
      if (!message.empty()) break;
    }
  }
  if (message.empty()) return app.exit(error) == 0 ? 0 : 2;
  app.exit(CLI::ParseError(message, CLI::ExitCodes::ExtrasError));
  return 2;
}

}  // namespace orvanta::cli
