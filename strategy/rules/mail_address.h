// An e-mail address as the live run takes one: the user's (to_addr) and the
// sender's (the support mailbox). It goes into the header of a message, so
// it must be exactly one address and nothing beside it.
//
// One address is a bare addr-spec, local-part@domain, in ASCII:
//   - the local part a dot-atom: atoms of letters, digits and
//     ! # $ % & ' * + - / = ? ^ _ ` { | } ~ joined by single dots, at most
//     64 characters;
//   - the domain host names' labels (letters, digits and '-', not first or
//     last, at most 63 each) joined by single dots;
//   - at most 254 characters in all.
// So no display name, no angle brackets, no list (a comma), no quoted local
// part or domain literal, no blank, no control character (CR, LF, NUL) and
// no character outside ASCII (a domain outside ASCII is written in its
// ASCII form, "xn--..."). Nor "=?", which atext allows but mail readers
// decode as the start of an encoded word, so the address would read back
// as another.

#ifndef ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_
#define ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr std::size_t kMaxAddressLength = 254;
inline constexpr std::size_t kMaxLocalPartLength = 64;

// Why `address` is not one address as above, or empty when it is.
std::string mail_address_fault(std::string_view address);

// Throws std::invalid_argument unless `address` is one address, naming
// `origin` (where the value came from: "to_addr", "--to-addr", a variable),
// the value (its control characters and bytes outside ASCII written as
// escapes) and what is wrong with it.
void check_mail_address(std::string_view address, std::string_view origin);

// The text of `value` with every byte outside printable ASCII written as an
// escape (\r, \n, \t, \x00): for messages that show a value they refuse.
std::string shown_text(std::string_view value);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_RULES_MAIL_ADDRESS_H_
