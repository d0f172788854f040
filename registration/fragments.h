// The four fragments that a registration run inserts into the host's page
// and script, and the anchors they go after. Each fragment is a line break
// followed by its lines, each line ending with a line break; the fragments
// are left open on purpose, since the lines that the insertion copies from
// after the anchor close them:
//
//   kOrvantaEntry          after kQuillmereEntry     index.html, after the line
//   kProgBlock             after kEbrisaCenterInput  index.html, after two lines
//   kOrvantaToggleCall     after kTilloryToggleCall  scripts.js, after the line
//   kOrvantaToggleFunction after kEbrisaInputClear   scripts.js, after three lines
//
// An anchor is matched as a part of a line (see code_insertion.h).

#ifndef ORVANTA_REGISTRATION_FRAGMENTS_H_
#define ORVANTA_REGISTRATION_FRAGMENTS_H_

#include <string>

namespace orvanta::registration {

// The entry "Orvanta" of the strategy drop-down.
extern const std::string kOrvantaEntry;
// The opened block "prog_container" with the input "prog", hidden at first.
extern const std::string kProgBlock;
// The call "toggleOrvantaOptions();".
extern const std::string kOrvantaToggleCall;
// The opened function toggleOrvantaOptions, which shows the block while
// "Orvanta" is chosen and hides and clears it otherwise.
extern const std::string kOrvantaToggleFunction;

// The drop-down entry of Quillmere (one trailing blank).
extern const std::string kQuillmereEntry;
// The input "ebrisa_center" of another strategy's block (40 leading blanks).
extern const std::string kEbrisaCenterInput;
// The call "toggleTilloryOptions();".
extern const std::string kTilloryToggleCall;
// The statement of toggleTilloryOptions that clears the "ebrisa_center" input.
extern const std::string kEbrisaInputClear;

}  // namespace orvanta::registration

#endif  // ORVANTA_REGISTRATION_FRAGMENTS_H_
