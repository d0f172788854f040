// An e-mail address as the live run takes one: the user's (to_addr) and the
// sender's (the support mailbox). It goes into the header of a message, so
// it must be exactly one mailbox and nothing beside it.
//
// One mailbox as the Internet Message Format defines it (RFC 5322 section
// 3.4), its text in UTF-8 as internationalized mail allows (RFC 6531 and
// 6532: every character outside ASCII counts where atext, qtext, ctext and
// dtext stand):
//   mailbox      = addr-spec / [display-name] [CFWS] "<" addr-spec ">" [CFWS]
//   addr-spec    = [CFWS] local-part [CFWS] "@" [CFWS] domain [CFWS]
//   local-part   = dot-atom-text / quoted-string
//   domain       = dot-atom-text / "[" *([blanks] dtext) [blanks] "]"
//   display-name = a phrase: atoms and quoted strings, with comments and
//                  blanks between them, and dots after its first word (the
//                  obsolete form that "John Q. Public" takes)
// where CFWS is blanks and (nested) comments. So "jürgen@example.de",
// "u@bücher.de", "User <u@example.com>", "<u@example.com>",
// "\"a b\"@example.com" and "u@[127.0.0.1]" are each one mailbox; the
// domain is taken as given (no host-name rules, no conversion to its ASCII
// form).
//
// Refused: what can add a header or is not one mailbox, namely
//   - a line break (CR, LF, and U+2028 and U+2029, which some readers take
//     for one), NUL, a tab and every other control character (C0, DEL, C1);
//   - a text that is not valid UTF-8;
//   - "=?", which a mail reader decodes as the start of an encoded word, so
//     the address would read back as another;
//   - a list (a ',' or ';' outside quotes and comments), a group (':'), a
//     second address in angle brackets;
//   - anything else that is not a mailbox by the grammar above (the
//     obsolete forms of local parts, domains and routes included);
//   - an address (the addr-spec) longer than a mail system takes (RFC 5321):
//     a local part above 64 bytes, the whole above 254 bytes, an ASCII label
//     of the domain above 63.

#ifndef ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_
#define ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr std::size_t kMaxAddressLength = 254;
inline constexpr std::size_t kMaxLocalPartLength = 64;

// One mailbox, read.
struct Mailbox {
  // The display name's text: its words joined by single blanks, quoted
  // strings without their quotes and backslashes, comments left out; empty
  // when there is none.
  std::string display_name;
  // As written, without the comments and blanks around them: a dot-atom or
  // a quoted string with its quotes; a dot-atom or a domain literal with
  // its brackets.
  std::string local_part;
  std::string domain;

  std::string addr_spec() const { return local_part + "@" + domain; }
};

// Why `address` is not one mailbox as above, or empty when it is.
std::string mail_address_fault(std::string_view address);

// Throws std::invalid_argument unless `address` is one mailbox, naming
// `origin` (where the value came from: "to_addr", "--to-addr", a variable),
// the value (its control characters and bytes outside ASCII written as
// escapes) and what is wrong with it.
void check_mail_address(std::string_view address, std::string_view origin);

// The mailbox of `address`; throws as check_mail_address does.
Mailbox read_mailbox(std::string_view address, std::string_view origin);

// The text of `value` with every byte outside printable ASCII written as an
// escape (\r, \n, \t, \x00): for messages that show a value they refuse.
std::string shown_text(std::string_view value);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_
