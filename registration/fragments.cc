/*
 * Builds the inserted texts and their anchors as constants, keeping the blanks around a line as
 * counts beside its text. The inserted fragments go through fragment(), which pads each line and
 * adds the line breaks; anchors are single lines without a break, since they are matched within a
 * line. The strings are filled during static initialization, so another source file's static
 * initializer must not rely on them.
 */
#include "registration/fragments.h"

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/join.h"

namespace orvanta::registration {

namespace {

struct Line {
  std::size_t leading_blanks;
  std::string_view text;
  std::size_t trailing_blanks = 0;
};

// An empty text with zero counts gives an empty string, which fragment() turns into a blank line.
std::string blanks_around(const Line& line) {
  return std::string(line.leading_blanks, ' ') + std::string(line.text) +
         std::string(line.trailing_blanks, ' ');
}

// A line break, then every line with its own line break.
std::string fragment(std::initializer_list<Line> lines) {
  std::vector<std::string> texts;
  for (const auto& line : lines) texts.push_back(blanks_around(line));
  std::string text = "\n";
  // join puts breaks only between lines, so the first and last are added here: one line "x"
  // becomes "\nx\n".
  text += base::join(texts, "\n");
  text += '\n';
  return text;
}

}  // namespace

const std::string kOrvantaEntry = fragment({
    {44, R"(<option value="Orvanta">Orvanta</option>)"},
});

// The div stays open here; the 20 trailing blanks belong to the inserted text.
const std::string kProgBlock = fragment({
    {36, R"(<div id="prog_container" class="hidden">)"},
    {40,
     R"(<input type="number" id="prog_input" name="prog" placeholder="Progression after first loss" min="2">)",
     20},
});

const std::string kOrvantaToggleCall = fragment({
    {0, "toggleOrvantaOptions();"},
});

// Ends with the else branch, the listener call and the function all unclosed, so the copied lines
// must close all three.
const std::string kOrvantaToggleFunction = fragment({
    {0, "function toggleOrvantaOptions() {"},
    {4, "var strategyDropdown = document.getElementById('option_menu_strategy');"},
    {4,
     "var progContainer = document.getElementById('prog_container'); // The container for the "
     "input"},
    {4, "var progInput = document.getElementById('prog_input'); // The input field"},
    {0, ""},
    {4, "strategyDropdown.addEventListener('change', function () {"},
    {8, "if (this.value === 'Orvanta') {"},
    {12, "progContainer.classList.remove('hidden'); // Show the container"},
    {12, "progInput.setAttribute('required', 'required'); // Make the input required"},
    {8, "} else {"},
    {12, "progContainer.classList.add('hidden'); // Hide the container"},
    {12, "progInput.removeAttribute('required'); // Remove the required attribute"},
    {12, R"(progInput.value = ""; // Reset the input value)"},
});

const std::string kQuillmereEntry =
    blanks_around({0, R"(<option value="Quillmere">Quillmere</option>)", 1});
// The 40 leading blanks are part of the anchor, so a line indented by fewer does not match.
const std::string kEbrisaCenterInput = blanks_around(
    {40,
     R"(<input type="number" id="ebrisa_center_input" name="ebrisa_center" placeholder="Your lucky number" min="1" max="36">)"});
const std::string kTilloryToggleCall = "toggleTilloryOptions();";
const std::string kEbrisaInputClear = R"(ebrisaInput.value = "";)";

}  // namespace orvanta::registration
