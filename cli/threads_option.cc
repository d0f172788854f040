/*
 * Checks the text of the thread count before it is converted; a typed 0 is refused, so 0 comes
 * only from the default.
 */
#include "cli/threads_option.h"

#include <string>

#include "cli/whole_number.h"
#include "parallel/thread_pool.h"

namespace orvanta::cli {

void ThreadsOption::add_to(CLI::App& command) {
  command
      .add_option("--threads", threads,
                  "Threads for the runs, chips or series (default: all " +
                      std::to_string(parallel::all_cores()) +
                      " cores); the answer is the same on any number")
      ->check(whole_number(1, 4096));
}

}  // namespace orvanta::cli
