// Add_strategy_Orvanta: with no arguments, one registration run on the host's
// index.html and scripts.js in base_path() (see host_folder.h and registration_run.h); the
// options are told in command_line.h.

#include <string_view>
#include <vector>

#include "registration/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return orvanta::registration::tool_main(arguments);
}
