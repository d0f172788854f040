// Add_strategy_Orvanta: with no arguments, one registration run on the host's
// index.html and scripts.js in base_path() (see host_folder.h and registration_run.h); the
// options are told in command_line.h.

#include <string_view>
#include <vector>

#include "base/standard_output.h"
#include "registration/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // What the tool prints (its help, version and run) is checked once out.
  orvanta::base::watch_standard_output();
  return orvanta::base::end_standard_output("Add_strategy_Orvanta",
                                            orvanta::registration::tool_main(arguments));
}
