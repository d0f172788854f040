// Add_strategy_Orvanta: one registration run on the host's index.html and
// scripts.js in base_path() (see registration_run.h), then exit.

#include <exception>
#include <iostream>

#include "registration/registration_run.h"

int main() {
  try {
    orvanta::registration::registration_run(orvanta::registration::base_path());
  } catch (const std::exception& error) {
    // Only finding the host's files can fail here; the run reports its own.
    std::cerr << "An error occurred: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
