#include "cli/completions.h"

#include <iostream>
#include <string>
#include <vector>

#include "base/join.h"

namespace orvanta::cli {

namespace {

// The names of a command's options that help shows, as typed: --long, -s.
std::vector<std::string> shown_option_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_group().empty()) continue;
    for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
  }
  return names;
}

}  // namespace

std::string bash_completion(CLI::App& app) {
  const std::string name = app.get_name();
  const std::string function = "_" + name;
  std::vector<std::string> top;
  std::string cases;
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_group().empty()) continue;
    top.push_back(command->get_name());
    cases += "    " + command->get_name() + ") words='" +
             base::join(shown_option_names(*command), " ") + "' ;;\n";
  }
  for (const std::string& option : shown_option_names(app)) top.push_back(option);
  return "# bash completion for " + name + ", made by `" + name +
         " --completions bash`.\n"
         "# Subcommands first; then, in a subcommand, its options (a value of an\n"
         "# option completes as a file name).\n" +
         function +
         "() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} command='' words i\n"
         "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
         "    case ${COMP_WORDS[i]} in\n"
         "      -*) ;;\n"
         "      *) command=${COMP_WORDS[i]}; break ;;\n"
         "    esac\n"
         "  done\n"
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
