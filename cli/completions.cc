/*
 * Walks a CLI11 app and turns what its help shows into the text of a bash function. value_cases
 * asks fixed_values about each shown option and writes case lines keyed by command and option;
 * bash_completion adds the option names of each subcommand and joins it all into one script. When
 * it runs, that script tries the value lines first, then the words, and leaves the rest to file
 * names.
 */
#include "cli/completions.h"

#include <iostream>
#include <regex>
#include <string>
#include <vector>

#include "base/join.h"
#include "simhost/catalogue.h"

namespace orvanta::cli {

namespace {

// The names of a command's options that help shows, as typed: --long, -s.
std::vector<std::string> shown_option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    // CLI11 keeps an option with an empty group out of help, so it stays out here too.
    if (option->get_group().empty()) continue;
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The values that `option` takes when they are a fixed set: a set it checks
// its value against ({a,b}), a range of one number ([0 - 0]), or the
// embedded host's casinos, tables or currencies; else none.
std::vector<std::string> fixed_values(CLI::Option& option) {
  if (option.get_type_size() == 0) return {};
  const simhost::Catalogue::Names catalogue = simhost::Catalogue::builtin().names();
  // These three go by long name, ahead of the validators, so the catalogue's list wins over any
  // check that the option carries.
  if (option.check_lname("casino")) return catalogue.casinos;
  if (option.check_lname("table")) return catalogue.tables;
  if (option.check_lname("currency")) return catalogue.currencies;
  static const std::regex kSet(R"(\{([^{}]*)\})");
  // The back-reference needs the same text for both bounds: [0 - 0] gives the value 0, while [0 -
  // 5] does not match.
  static const std::regex kOneNumber(R"(\[(-?[0-9.]+) - \1\])");
  for (int index = 0;; ++index) {
    const CLI::Validator* validator = nullptr;
    try {
      // An index past the last validator throws, and that is how the loop ends when no description
      // names a fixed set.
      validator = option.get_validator(index);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    const std::string description = validator->get_description();
    std::smatch found;
    if (std::regex_search(description, found, kSet)) {
      std::vector<std::string> values;
      const std::string listed = found[1].str();
      // For "a,b", start goes 0, 2, 4: the missing last comma counts as position 3, the end of the
      // text, so "b" is still taken.
      for (std::size_t start = 0; start <= listed.size();) {
        const std::size_t comma = std::min(listed.find(',', start), listed.size());
        values.push_back(listed.substr(start, comma - start));
        start = comma + 1;
      }
      return values;
    }
    if (std::regex_search(description, found, kOneNumber)) return {found[1].str()};
  }
}

// `text` as one word of bash, in single quotes.
std::string quoted(const std::string& text) {
  std::string word = "'";
  // Nothing can be escaped within single quotes, so a quote closes the word, adds an escaped quote
  // and opens it again: it's becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// The bash case lines "command --option) values=(...) ;;" of `command`'s
// options with fixed values.
std::string value_cases(CLI::App& command, const std::string& name) {
  std::string cases;
  for (CLI::Option* option : command.get_options({})) {
    if (option->get_group().empty()) continue;
    const std::vector<std::string> values = fixed_values(*option);
    if (values.empty()) continue;
    std::vector<std::string> typed;
    for (const std::string& value : values) typed.push_back(quoted(value));
    // A key has to equal the script's "$command $prev". For the app itself the name is empty,
    // which leaves a leading space, just as an empty $command does.
    std::vector<std::string> keys;
    for (const std::string& short_name : option->get_snames()) {
      keys.push_back(quoted(name + " -" + short_name));
    }
    for (const std::string& long_name : option->get_lnames()) {
      keys.push_back(quoted(name + " --" + long_name));
    }
    cases += "    " + base::join(keys, " | ") + ") values=(" + base::join(typed, " ") + ") ;;\n";
  }
  return cases;
}

}  // namespace

std::string bash_completion(CLI::App& app) {
  const std::string name = app.get_name();
  const std::string function = "_" + name;
  std::vector<std::string> top;
  std::string cases;
  std::string values = value_cases(app, "");
  // The empty filter asks for all subcommands; with no argument CLI11 gives only the parsed ones.
  for (CLI::App* command : app.get_subcommands({})) {
    if (command->get_group().empty()) continue;
    top.push_back(command->get_name());
    cases += "    " + command->get_name() + ") words='" +
             base::join(shown_option_names(*command), " ") + "' ;;\n";
    values += value_cases(*command, command->get_name());
  }
  for (const std::string& option : shown_option_names(app)) top.push_back(option);
  return "# bash completion for " + name + ", made by `" + name +
         " --completions bash`.\n"
         "# Subcommands first; then, in a subcommand, its options; a value of an\n"
         "# option with a fixed set of values (a mode, a casino, a table, a\n"
         "# currency) completes from that set, any other as a file name.\n" +
         function +
         "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev='' command='' words i value\n"
         "  local -a values=()\n"
         "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      -*) ;;\n"
         "      *) command=${COMP_WORDS[i]}; break ;;\n"
         "    esac\n"
         "  done\n"
         "  case \"$command $prev\" in\n" +
         values +
         "  esac\n"
         "  if ((${#values[@]} > 0)); then\n"
         "    # What is typed so far, without its quote or backslashes.\n"
         "    local typed=${cur//\\\\/}\n"
         "    typed=${typed#[\\\"\\']}\n"
         "    COMPREPLY=()\n"
         "    for value in \"${values[@]}\"; do\n"
         "      [[ $value == \"$typed\"* ]] && COMPREPLY+=(\"$(printf '%q' \"$value\")\")\n"
         "    done\n"
         "    return\n"
         "  fi\n"
         "  case $command in\n" +
         cases + "    '') words='" + base::join(top, " ") +
         "' ;;\n"
         "    *) return ;;\n"
         "  esac\n"
         "  if [[ -z $command || $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o default -F " +
         function + " " + name + "\n";
}

// The script is built in the callback, at parse time, so subcommands added after this call are
// still in it. The empty group hides the option from help and from the script alike.
void add_completions_option(CLI::App& app) {
  app.add_option_function<std::string>(
         "--completions",
         [&app](const std::string&) {
           std::cout << bash_completion(app);
           throw CLI::Success();
         },
         "Print the shell completion script (bash)")
      ->check(CLI::IsMember({"bash"}))
      ->group("");
}

}  // namespace orvanta::cli
