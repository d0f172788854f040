#include "cli/usage_error.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <regex>
#include <string_view>
#include <utility>

#include "base/join.h"
#include "base/nearest_name.h"

namespace orvanta::cli {

namespace {

// The subcommand that the command line named, as command_line_words read
// it: a refusal of a word before the parse points to its help.
const CLI::App* named_command = nullptr;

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

// The flag (an option that takes no value) named `name` ("--help", "-V")
// of `command` or, else, of the program, if there is one.
const CLI::Option* flag_named(const CLI::App& app, const CLI::App& command,
                              const std::string& name) {
  for (const CLI::App* each : {&command, &app}) {
    const CLI::Option* option = each->get_option_no_throw(name);
    if (option != nullptr) return option->get_expected_max() == 0 ? option : nullptr;
  }
  return nullptr;
}

// Refuses a flag given a value after '=': "--help takes no value, not 'x'",
// as the registration tool says it.
void refuse_flag_value(const CLI::App& app, const CLI::App& command, const std::string& name,
                       const std::string& value) {
  if (flag_named(app, command, name) == nullptr) return;
  throw CLI::ParseError(
      name + " takes no value, not " + (value.empty() ? "an empty one" : "'" + value + "'"),
      CLI::ExitCodes::ExtrasError);
}

// The subcommand of `app` that `word` names, if one does.
const CLI::App* named_subcommand(const CLI::App& app, const std::string& word) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->check_name(word)) return command;
  }
  return nullptr;
}

// The option of the command line's subcommand (or of the program) named
// `name` as typed, if there is one.
const CLI::Option* typed_option(CLI::App& app, const std::string& name) {
  for (CLI::App* command : app.get_subcommands()) {
    if (const CLI::Option* option = command->get_option_no_throw(name)) return option;
  }
  return app.get_option_no_throw(name);
}

// What a value of `option` must be, by its kind.
std::string wanted_value(const CLI::Option* option) {
  if (option == nullptr) return "a value of its kind";
  const std::string kind = option->get_type_name();
  if (option->get_type_size() == 0 || kind.empty() || kind == "BOOLEAN") {
    return "true or false (or 1 or 0)";
  }
  if (kind.rfind("FLOAT", 0) == 0 || kind.rfind("AMOUNT", 0) == 0) return "a number";
  if (kind.rfind("UINT", 0) == 0 || kind.rfind("INT", 0) == 0) return "a whole number";
  return "a text";
}

// The message of a refused command line in the program's own words: the
// parser's wording of a value it cannot convert, of a value left out or of
// a required option left out, said as this program says them.
std::string own_words(CLI::App& app, const CLI::Error& error) {
  const std::string what = error.what();
  std::smatch match;
  static const std::regex kNotConverted(R"(^Could not convert: (-[^ =]+) = (.*)$)");
  static const std::regex kNoValue(R"(^(-[^ :]+): \d+ required .+ missing$)");
  static const std::regex kRequired(R"(^(-\S+.*) is required$)");
  if (std::regex_match(what, match, kNotConverted)) {
    return match.str(1) + ": must be " + wanted_value(typed_option(app, match.str(1))) + ", not '" +
           match.str(2) + "'";
  }
  if (std::regex_match(what, match, kNoValue)) {
    return match.str(1) + ": the value is missing; give one after it, or leave the option out";
  }
  if (what == "A subcommand is required") return "the subcommand is missing";
  if (std::regex_match(what, match, kRequired)) {
    return match.str(1) + " is missing: the command needs it";
  }
  return what;
}

// Where the help of the command line's subcommand is: "; see 'orvanta odds
// --help'", or " See ..." after a question, the way the registration tool
// ends its usage errors.
std::string help_pointer(CLI::App& app, const std::string& message) {
  std::string command = "orvanta";
  const auto chosen = app.get_subcommands();
  if (!chosen.empty()) {
    command += " " + chosen.front()->get_name();
  } else if (named_command != nullptr) {
    command += " " + named_command->get_name();
  }
  const bool question = !message.empty() && message.back() == '?';
  return (question ? " See '" : "; see '") + command + " --help'";
}

// Prints a refused command line as the program's failures are printed, on
// one line: "orvanta: error: ...", then where the help is; returns 2.
int print_usage_error(CLI::App& app, const CLI::Error& error) {
  app.failure_message([&app](const CLI::App*, const CLI::Error& refused) {
    const std::string message = own_words(app, refused);
    return "orvanta: error: " + message + help_pointer(app, message) + "\n";
  });
  app.exit(error);
  return 2;
}

}  // namespace

std::vector<std::string> command_line_words(const CLI::App& app, int argc,
                                            const char* const* argv) {
  std::vector<std::string> words;
  const CLI::App* command = &app;
  named_command = nullptr;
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
      if (!name.empty() && !value.empty()) {
        refuse_flag_value(app, *command, word.substr(0, word.find('=')), value.substr(1));
      }
      // "--out=" is an empty value, never the next word taken as one.
      if (!name.empty() && value == "=") {
        throw CLI::ParseError(
            word.substr(0, word.size() - 1) +
                ": the value after '=' is empty; give one, or leave the option out",
            CLI::ExitCodes::ExtrasError);
      }
    } else if (word.size() > 2 && word[0] == '-' && word[1] != '-' && word[2] == '=') {
      // "-V=1": a short flag given a value.
      refuse_flag_value(app, *command, word.substr(0, 2), word.substr(3));
    } else if (command == &app && !word.empty() && word[0] != '-') {
      if (const CLI::App* named = named_subcommand(app, word)) {
        command = named;
        named_command = named;
      }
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
  if (message.empty()) return print_usage_error(app, error);
  return print_usage_error(app, CLI::ParseError(message, CLI::ExitCodes::ExtrasError));
}

}  // namespace orvanta::cli
