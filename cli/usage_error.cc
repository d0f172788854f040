#include "cli/usage_error.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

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

}  // namespace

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
