/*
 * Decides whether a text is one bare e-mail address and, if not, says why. mail_address_fault
 * returns the first fault as a phrase that continues a sentence, or an empty string when it finds
 * none. It tests the single bytes first, then the whole address, then the parts on either side of
 * the @. check_mail_address turns the phrase into an exception and passes the refused value
 * through shown_text, so control bytes reach the message as escapes.
 */
#include "strategy/rules/mail_address.h"

#include <cstdio>
#include <stdexcept>

namespace orvanta {

namespace {

// The DNS limit on one label, the text between two dots.
constexpr std::size_t kMaxLabelLength = 63;
// How much of a refused value its message shows.
constexpr std::size_t kShownBytes = 120;

bool is_letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// RFC 5322 atext.
bool is_atext(char c) {
  if (is_letter_or_digit(c)) return true;
  // The dot is not in this set, because local_part_fault has its own rules for where a dot may
  // stand.
  for (const char allowed : std::string_view("!#$%&'*+-/=?^_`{|}~")) {
    if (c == allowed) return true;
  }
  return false;
}

// What is wrong with a byte no part of an address may hold, or nullptr.
const char* byte_fault(unsigned char c) {
  // Line breaks, NUL and tab are tested before the general control range so that each gets its
  // more precise message.
  if (c == '\r' || c == '\n') return "it holds a line break";
  if (c == 0) return "it holds a NUL character";
  if (c == ' ' || c == '\t') return "it holds a blank";
  if (c < 0x20 || c == 0x7f) return "it holds a control character";
  if (c >= 0x80) return "it holds a character outside ASCII";
  if (c == ',' || c == ';') return "it is a list of addresses, not one";
  if (c == '<' || c == '>' || c == '"' || c == '(' || c == ')') {
    return "it holds a display name, a comment or angle brackets; give the bare address";
  }
  return nullptr;
}

std::string local_part_fault(std::string_view local) {
  // This must come before the calls to front() and back(), which are undefined on an empty view.
  if (local.empty()) return "its local part (before the @) is empty";
  if (local.size() > kMaxLocalPartLength) {
    return "its local part is longer than " + std::to_string(kMaxLocalPartLength) + " characters";
  }
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos) {
    return "its local part has a dot at an end or two in a row";
  }
  for (const char c : local) {
    if (c != '.' && !is_atext(c)) return std::string("its local part holds '") + c + "'";
  }
  return {};
}

std::string domain_fault(std::string_view domain) {
  if (domain.empty()) return "its domain (after the @) is empty";
  std::size_t at = 0;
  for (;;) {
    const std::size_t dot = domain.find('.', at);
    // Without a further dot, the length computed from npos is still huge and substr clamps it to
    // the end, so the last label is the rest of the domain. After a trailing dot, at equals the
    // size and the label is empty, which the next test reports.
    const std::string_view label = domain.substr(at, dot - at);
    if (label.empty()) return "its domain has a dot at an end or two in a row";
    if (label.size() > kMaxLabelLength) {
      return "a label of its domain is longer than " + std::to_string(kMaxLabelLength) +
             " characters";
    }
    if (label.front() == '-' || label.back() == '-') {
      return "a label of its domain begins or ends with '-'";
    }
    for (const char c : label) {
      if (c != '-' && !is_letter_or_digit(c)) return std::string("its domain holds '") + c + "'";
    }
    // The end is tested only after the label checks, so the last label is checked like the others.
    if (dot == std::string_view::npos) return {};
    at = dot + 1;
  }
}

}  // namespace

std::string mail_address_fault(std::string_view address) {
  if (address.empty()) return "it is empty";
  for (const char c : address) {
    if (const char* fault = byte_fault(static_cast<unsigned char>(c))) return fault;
  }
  if (address.find("=?") != std::string_view::npos) {
    return "it holds \"=?\", which a mail reader takes for the start of an encoded word";
  }
  if (address.size() > kMaxAddressLength) {
    return "it is longer than " + std::to_string(kMaxAddressLength) + " characters";
  }
  const std::size_t at = address.rfind('@');
  if (at == std::string_view::npos) return "it has no @";
  // The searches from both ends agree only when there is a single @. A quoted local part, which
  // could hold another, has already been refused for its quote mark.
  if (address.find('@') != at) return "it has more than one @";
  if (std::string fault = local_part_fault(address.substr(0, at)); !fault.empty()) return fault;
  return domain_fault(address.substr(at + 1));
}

void check_mail_address(std::string_view address, std::string_view origin) {
  const std::string fault = mail_address_fault(address);
  if (fault.empty()) return;
  // The value is cut before it is escaped, so the 120 bytes can grow to as many as 480 characters
  // in the message.
  std::string shown = shown_text(address.substr(0, kShownBytes));
  if (address.size() > kShownBytes) shown += "...";
  throw std::invalid_argument(std::string(origin) + ": \"" + shown +
                              "\" is not one e-mail address: " + fault);
}

std::string shown_text(std::string_view value) {
  std::string shown;
  for (const char c : value) {
    // Where char is signed, a byte such as 0xc3 would be negative, fail the range test meant for
    // it and print as more than two hex digits.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\\' || c == '"') {
      shown += '\\';
      shown += c;
    } else if (byte < 0x20 || byte >= 0x7f) {
      // Room for the four characters of one escape and the closing NUL. A UTF-8 character takes
      // one escape per byte, so é appears as \xc3\xa9.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace orvanta
