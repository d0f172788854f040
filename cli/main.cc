// orvanta: the strategy's estimates and live runs on the embedded host.

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "base/common_options.h"
#include "base/standard_output.h"
#include "cli/commands.h"
#include "cli/completions.h"
#include "cli/file_failure.h"
#include "cli/help_text.h"
#include "cli/notices.h"
#include "cli/run_stop.h"
#include "cli/usage_error.h"
#include "orvanta/version.h"
#include "platform/console.h"

namespace {

// The subcommand's exit status; its answer may still wait in stdout's buffer.
int run_command(int argc, char** argv) {
  CLI::App app{"Orvanta roulette strategy on the embedded default host", "orvanta"};
  app.require_subcommand(1);
  // Before the subcommands, which take the help option as it is here.
  app.set_help_flag("-h,--help", orvanta::kHelpOptionText);
  app.set_version_flag("-V,--version", std::string("orvanta ") + orvanta::kVersion,
                       orvanta::kVersionOptionText);
  orvanta::cli::Action run;
  orvanta::cli::add_simulate_command(app, run);
  orvanta::cli::add_percentage_command(app, run);
  orvanta::cli::add_optimal_base_unit_command(app, run);
  orvanta::cli::add_odds_command(app, run);
  orvanta::cli::add_live_command(app, run);
  orvanta::cli::add_advise_command(app, run);
  orvanta::cli::add_odds_map_command(app, run);
  orvanta::cli::add_completions_option(app);
  orvanta::cli::add_help_text(app);
  try {
    app.parse(orvanta::cli::command_line_words(app, argc, argv));
  } catch (const CLI::ParseError& error) {
    return orvanta::cli::report_usage_error(app, error);
  }
  orvanta::cli::tell_kept_notices();
  try {
    run();
  } catch (const orvanta::cli::CommandExit& exit) {
    std::cout.flush();
    return exit.status;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    orvanta::standard_error().print_line(
        "orvanta: error: " + orvanta::cli::out_of_memory_text("the work") +
        "; a smaller --max-states, where the command takes one, refuses such work before it "
        "starts");
    return 1;
  } catch (const std::filesystem::filesystem_error& error) {
    // The file as the user named it, and the folder that is missing.
    std::cout.flush();
    orvanta::standard_error().print_line(
        "orvanta: error: " + orvanta::cli::named_file(error.path1()).string() + ": " +
        orvanta::cli::file_failure_reason(error));
    return 1;
  } catch (const std::exception& error) {
    std::cout.flush();
    orvanta::standard_error().print_line(std::string("orvanta: error: ") + error.what());
    return 1;
  }
  return 0;
}

}  // namespace

// Every path ends here, help and version included: the answer is flushed and
// checked, so that a full disk is an error and not an answer lost.
int main(int argc, char** argv) {
  orvanta::base::watch_standard_output();
  return orvanta::base::end_standard_output("orvanta", run_command(argc, argv));
}
