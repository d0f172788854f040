/*
 * Shortens a list of logged calls by counting unbroken click-and-wait pairs: two pairs in a row
 * become "triples*2".
 */
#include "tests/fakes/fake_host.h"

namespace orvanta::fakes {

std::vector<std::string> fold_triples(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < texts.size();) {
    std::size_t chips = 0;
    // A click without its exact wait right after it stays as it is.
    while (i + 1 < texts.size() && texts[i].starts_with("click_on_triple(") &&
           texts[i + 1] == "sleep(0.1)") {
      ++chips;
      i += 2;
    }
    if (chips > 0) {
      out.push_back("triples*" + std::to_string(chips));
    } else {
      out.push_back(texts[i++]);
    }
  }
  return out;
}

}  // namespace orvanta::fakes
