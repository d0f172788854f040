/*
 * Writes a bash completion script from the command's own CLI11 definitions and the embedded host's
 * catalogue. bash_completion walks the app and its visible subcommands, value_cases turns options
 * into case branches that fill the shell array `values`, and table_functions writes the catalogue
 * out as two shell functions that some of those branches call. The script is a snapshot: a later
 * change to options or catalogue reaches the shell only once it is generated again.
 */
#include "cli/completions.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <regex>
#include <stdexcept>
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
    // CLI11 hides an option from help by giving it an empty group, so hidden options stay out of
    // the completions too.
    if (option->get_group().empty()) continue;
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

// The values that `option` takes when they are a fixed set: a set it checks
// its value against ({a,b}), a range of one number ([0 - 0]), or the
// embedded host's casinos; else none. (Tables and currencies depend on the
// casino and table of the line: table_values.)
std::vector<std::string> fixed_values(CLI::Option& option) {
  // A type size of zero marks a flag, which takes no value to complete.
  if (option.get_type_size() == 0) return {};
  if (option.check_lname("casino")) return simhost::Catalogue::builtin().names().casinos;
  static const std::regex kSet(R"(\{([^{}]*)\})");
  // The back-reference asks for the same text at both ends: "[0 - 0]" yields 0, while "[1 - 6]"
  // does not match and offers nothing.
  static const std::regex kOneNumber(R"(\[(-?[0-9.]+) - \1\])");
  // The loop has no bound of its own: get_validator throws OptionNotFound past the last validator,
  // and that ends the search. The first description that matches wins.
  for (int index = 0;; ++index) {
    const CLI::Validator* validator = nullptr;
    try {
      validator = option.get_validator(index);
    } catch (const CLI::OptionNotFound&) {
      return {};
    }
    const std::string description = validator->get_description();
    std::smatch found;
    if (std::regex_search(description, found, kSet)) {
      std::vector<std::string> values;
      const std::string listed = found[1].str();
      for (std::size_t start = 0; start <= listed.size();) {
        // Without the cap at the list's size, the last item would give npos, and npos + 1 wraps to
        // 0 and starts the split again. For "a,b" the starts are 0 and 2, then 4, which is past
        // the size of 3 and stops.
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
  // Bash has no escape inside single quotes, so a quote closes the word, adds an escaped quote and
  // opens it again: it's becomes 'it'\''s'.
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

// "values=('a' 'b')": a bash assignment of `values`.
std::string values_of(const std::vector<std::string>& values) {
  std::vector<std::string> typed;
  for (const std::string& value : values) typed.push_back(quoted(value));
  return "values=(" + base::join(typed, " ") + ")";
}

// Adds `value` to `values` unless it is there.
void add_once(std::vector<std::string>& values, const std::string& value) {
  if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
}

// The bash functions that set `values` to the tables of the casino $1 (all
// when none is given, none for an unknown one) and to the currencies of the
// table $2 of the casino $1 (of every table or casino not given).
std::string table_functions(const std::string& function) {
  const simhost::Catalogue& catalogue = simhost::Catalogue::builtin();
  const simhost::Catalogue::Names names = catalogue.names();
  // By casino ("" for none given), then by table ("" for none given).
  std::map<std::string, std::map<std::string, std::vector<std::string>>> currencies;
  std::map<std::string, std::vector<std::string>> tables;
  for (const std::string& casino : names.casinos) {
    for (const std::string& table : names.tables) {
      const simhost::TableEntry* entry = nullptr;
      try {
        // The names list the tables of all casinos together, so each pair is tried and the
        // exception serves as the test of membership.
        entry = &catalogue.table(casino, table);
      } catch (const std::invalid_argument&) {
        continue;  // not a table of this casino
      }
      add_once(tables[casino], table);
      // The empty key gathers the tables of every casino, for a line on which no casino is given
      // yet. Two casinos may share a table name, hence add_once.
      add_once(tables[""], table);
      for (const auto& currency_chips : entry->chips) {
        // Each currency is filed four times: under casino and table, under either one alone, and
        // under neither. The shell function then needs one lookup, whichever of the two the line
        // gives.
        for (const std::string& of_casino : {casino, std::string()}) {
          for (const std::string& of_table : {table, std::string()}) {
            add_once(currencies[of_casino][of_table], currency_chips.first);
          }
        }
      }
    }
  }
  // Sorting waits until all pairs are collected, since the shared lists under the empty key grow
  // with every casino.
  for (auto& [casino, its] : tables) std::sort(its.begin(), its.end());
  for (auto& [casino, by_table] : currencies) {
    for (auto& [table, its] : by_table) std::sort(its.begin(), its.end());
  }
  std::string text = function + "_tables() {\n  case $1 in\n";
  for (const auto& [casino, its] : tables) {
    text += "    " + quoted(casino) + ") " + values_of(its) + " ;;\n";
  }
  // The empty key has a branch of its own above, so the catch-all is reached only by a casino that
  // is not in the catalogue, and it clears `values`.
  text += "    *) values=() ;;\n  esac\n}\n" + function + "_currencies() {\n  case $1 in\n";
  for (const auto& [casino, by_table] : currencies) {
    text += "    " + quoted(casino) + ")\n      case $2 in\n";
    for (const auto& [table, its] : by_table) {
      text += "        " + quoted(table) + ") " + values_of(its) + " ;;\n";
    }
    text += "        *) values=() ;;\n      esac ;;\n";
  }
  return text + "    *) values=() ;;\n  esac\n}\n";
}

// The bash case lines "command --option) values=(...) ;;" of `command`'s
// options with fixed values; a table and a currency from the casino and
// table given on the line.
std::string value_cases(CLI::App& command, const std::string& name, const std::string& function) {
  std::string cases;
  for (CLI::Option* option : command.get_options({})) {
    if (option->get_group().empty()) continue;
    std::string action;
    // Tables and currencies depend on the rest of the line, so their branch calls a shell function
    // at completion time instead of listing values now.
    if (option->get_type_size() != 0 && option->check_lname("table")) {
      action = function + "_tables \"$casino\"";
    } else if (option->get_type_size() != 0 && option->check_lname("currency")) {
      action = function + "_currencies \"$casino\" \"$table\"";
    } else {
      const std::vector<std::string> values = fixed_values(*option);
      // An option without a fixed set gets no branch, which leaves `values` empty in the script
      // and lets bash fall back to file names.
      if (values.empty()) continue;
      action = values_of(values);
    }
    std::vector<std::string> keys;
    for (const std::string& short_name : option->get_snames()) {
      // The key must match the script's "$command $prev" exactly. For the app's own options the
      // name is empty, so the key starts with the space, as in ' --completions'.
      keys.push_back(quoted(name + " -" + short_name));
    }
    for (const std::string& long_name : option->get_lnames()) {
      keys.push_back(quoted(name + " --" + long_name));
    }
    cases += "    " + base::join(keys, " | ") + ") " + action + " ;;\n";
  }
  return cases;
}

}  // namespace

std::string bash_completion(CLI::App& app) {
  const std::string name = app.get_name();
  const std::string function = "_" + name;
  std::vector<std::string> top;
  std::string cases;
  std::string values = value_cases(app, "", function);
  // The empty filter makes CLI11 return all registered subcommands; without an argument it would
  // return only those parsed from the current line.
  for (CLI::App* command : app.get_subcommands({})) {
    if (command->get_group().empty()) continue;
    top.push_back(command->get_name());
    cases += "    " + command->get_name() + ") words='" +
             base::join(shown_option_names(*command), " ") + "' ;;\n";
    values += value_cases(*command, command->get_name(), function);
  }
  for (const std::string& option : shown_option_names(app)) top.push_back(option);
  // The helper functions come first, then the completing function. That one takes the first word
  // without a dash as the subcommand and looks up the option before the cursor. In "x --table=R"
  // the word before R is "=", so it steps back once more to --table. If `values` was filled, it
  // offers the matches, escaped with printf %q, and returns; otherwise it offers subcommands or
  // options. The scan for casino and table also covers words after the cursor, but skips the value
  // being typed.
  return "# bash completion for " + name + ", made by `" + name +
         " --completions bash`.\n"
         "# Subcommands first; then, in a subcommand, its options; a value of an\n"
         "# option with a fixed set of values (a mode, a casino, a table, a\n"
         "# currency) completes from that set, any other as a file name. A table\n"
         "# is one of the casino given on the line, a currency one of its table.\n" +
         table_functions(function) + function +
         "_value() {\n"
         "  # A word of the line without its quotes or backslashes.\n"
         "  local word=${1//\\\\/}\n"
         "  word=${word#[\\\"\\']}\n"
         "  REPLY=${word%[\\\"\\']}\n"
         "}\n" +
         function +
         "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev='' command='' words i value\n"
         "  local casino='' table='' given\n"
         "  local -a values=()\n"
         "  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
         "  # bash takes --option=value as three words: the option is before the =.\n"
         "  [[ $prev == = ]] && ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 2]}\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      -*) ;;\n"
         "      *) command=${COMP_WORDS[i]}; break ;;\n"
         "    esac\n"
         "  done\n"
         "  # The casino and the table given anywhere on the line but at the cursor.\n"
         "  for ((i = 1; i + 1 < ${#COMP_WORDS[@]}; i++)); do\n"
         "    given=$((i + 1))\n"
         "    [[ ${COMP_WORDS[given]} == = ]] && given=$((i + 2))\n"
         "    ((given == COMP_CWORD || given >= ${#COMP_WORDS[@]})) && continue\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      --casino) " +
         function +
         "_value \"${COMP_WORDS[given]}\"; casino=$REPLY ;;\n"
         "      --table) " +
         function +
         "_value \"${COMP_WORDS[given]}\"; table=$REPLY ;;\n"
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

// The callback holds `app` by reference and builds the script during parsing, so subcommands added
// after this call are included, and `app` must outlive the parse.
void add_completions_option(CLI::App& app) {
  app.add_option_function<std::string>(
         "--completions",
         [&app](const std::string&) {
           std::cout << bash_completion(app);
           // CLI::Success is a parse error with exit status 0: throwing it stops the parse here,
           // before a subcommand's action can run.
           throw CLI::Success();
         },
         "Print the shell completion script (bash) and exit")
      ->check(CLI::Validator(
          [](std::string& shell) -> std::string {
            // An empty result means that the value is accepted; other text is the error. The
            // description "{bash}" below also has the form that fixed_values reads, so this option
            // completes its own value.
            if (shell == "bash") return {};
            return "must be bash, the one shell it writes completion for, not " +
                   (shell.empty() ? std::string("empty") : "'" + shell + "'");
          },
          "{bash}"));
}

}  // namespace orvanta::cli
