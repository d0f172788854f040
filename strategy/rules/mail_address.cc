#include "strategy/rules/mail_address.h"

#include <algorithm>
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

// RFC 5322 atext, with every byte of a character outside ASCII (RFC 6532).
bool is_atext(char c) {
  if (static_cast<unsigned char>(c) >= 0x80 || is_letter_or_digit(c)) return true;
  for (const char allowed : std::string_view("!#$%&'*+-/=?^_`{|}~")) {
    if (c == allowed) return true;
  }
  return false;
}

// The length of the well-formed UTF-8 sequence at the start of `text` and
// its code point, or a length of 0 when there is none (a stray
// continuation byte, a truncated or overlong sequence, a surrogate, a value
// above U+10FFFF).
struct Character {
  std::size_t length;
  char32_t code;
};

Character decode(std::string_view text) {
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char first = byte(0);
  if (first < 0x80) return {1, first};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1Fu;
    least = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0Fu;
    least = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07u;
    least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return {0, 0};
    code = code << 6 | (byte(k) & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {length, code};
}

// What is wrong with the characters of `address`, whatever their places.
std::string character_fault(std::string_view address) {
  for (std::string_view rest = address; !rest.empty();) {
    const Character c = decode(rest);
    if (c.length == 0) return "it is not valid UTF-8";
    if (c.code == '\r' || c.code == '\n' || c.code == 0x2028 || c.code == 0x2029) {
      return "it holds a line break";
    }
    if (c.code == 0) return "it holds a NUL character";
    if (c.code == '\t') return "it holds a blank that is a control character (a tab)";
    if (c.code < 0x20 || (c.code >= 0x7F && c.code < 0xA0)) {
      return "it holds a control character";
    }
    rest.remove_prefix(c.length);
  }
  if (address.find("=?") != std::string_view::npos) {
    return "it holds \"=?\", which a mail reader takes for the start of an encoded word";
  }
  return {};
}

// The shape of `address` outside its quoted strings, comments and domain
// literals: whether it holds an address in angle brackets, and why it is
// not one mailbox when it is a list, a group, or holds an unclosed quote
// or comment.
struct Shape {
  bool angle_brackets = false;
  std::string fault;
};

Shape shape_of(std::string_view address) {
  Shape shape;
  int angles = 0;
  for (std::size_t at = 0; at < address.size(); ++at) {
    const char c = address[at];
    if (c == '"' || c == '(') {
      // To the closing quote, or the parenthesis that closes the nesting.
      int depth = 0;
      const char open = c;
      const char close = c == '"' ? '"' : ')';
      for (++at; at < address.size(); ++at) {
        const char inner = address[at];
        if (inner == '\\') {
          ++at;
        } else if (open == '(' && inner == '(') {
          ++depth;
        } else if (inner == close && depth-- == 0) {
          break;
        }
      }
      if (at >= address.size()) {
        shape.fault = open == '"' ? "it has a quoted string without its closing quote"
                                  : "it has a comment without its closing parenthesis";
        return shape;
      }
    } else if (c == '[') {
      while (at < address.size() && address[at] != ']') ++at;
    } else if (c == ',' || c == ';') {
      shape.fault = "it is a list of addresses, not one";
      return shape;
    } else if (c == ':') {
      shape.fault = "it is a group of addresses, not one";
      return shape;
    } else if (c == '<') {
      ++angles;
    }
  }
  if (angles > 1) shape.fault = "it holds more than one address in angle brackets";
  shape.angle_brackets = angles > 0;
  return shape;
}

// Reads one mailbox from a text whose characters and shape passed the
// checks above, by the grammar in the header; each step gives its fault,
// empty when it succeeded.
class MailboxReader {
 public:
  MailboxReader(std::string_view text, Mailbox& mailbox) : text_(text), mailbox_(mailbox) {}

  std::string read_bare() {
    if (std::string fault = read_addr_spec(); !fault.empty()) return fault;
    if (at_end()) return {};
    if (peek() == '@') return "it has more than one @";
    return "its domain holds '" + std::string(1, peek()) + "'";
  }

  std::string read_name_addr() {
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    if (peek() != '<') {
      if (std::string fault = read_display_name(); !fault.empty()) return fault;
    }
    ++at_;  // the '<'
    if (std::string fault = read_addr_spec(); !fault.empty()) return fault;
    if (peek() != '>') {
      if (at_end()) return "its address in angle brackets has no closing '>'";
      if (peek() == '@') return "it has more than one @";
      return "its domain holds '" + std::string(1, peek()) + "'";
    }
    ++at_;
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    if (!at_end()) return "it holds '" + std::string(1, peek()) + "' after the '>'";
    if (mailbox_.addr_spec().size() > kMaxAddressLength) {
      return "its address in angle brackets is longer than " + std::to_string(kMaxAddressLength) +
             " characters";
    }
    return {};
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[at_]; }

  // The character at the reading point as a text, and past it.
  std::string_view take_character() {
    const std::size_t length = decode(text_.substr(at_)).length;
    const std::string_view character = text_.substr(at_, length);
    at_ += length;
    return character;
  }

  // Blanks and comments, nested ones included.
  std::string skip_cfws() {
    for (;;) {
      if (peek() == ' ') {
        ++at_;
      } else if (peek() == '(') {
        int depth = 0;
        do {
          if (at_end()) return "it has a comment without its closing parenthesis";
          const char c = text_[at_++];
          if (c == '\\') {
            if (at_end()) return "it has a comment without its closing parenthesis";
            take_character();
          } else if (c == '(') {
            ++depth;
          } else if (c == ')') {
            --depth;
          }
        } while (depth > 0);
      } else {
        return {};
      }
    }
  }

  // A quoted string: its text as written into `written`, its value (the
  // quotes and the backslashes of quoted pairs left out) into `value`.
  std::string read_quoted(std::string& written, std::string& value) {
    const std::size_t start = at_++;
    for (;;) {
      if (at_end()) return "it has a quoted string without its closing quote";
      const char c = text_[at_];
      if (c == '"') break;
      if (c == '\\') {
        ++at_;
        if (at_end()) return "it has a quoted string without its closing quote";
      }
      value += take_character();
    }
    ++at_;
    written = text_.substr(start, at_ - start);
    return {};
  }

  // Atoms joined by single dots; `what` names the part for the message.
  std::string read_dot_atom(std::string& written, const char* what) {
    const std::size_t start = at_;
    while (!at_end() && (is_atext(peek()) || peek() == '.')) ++at_;
    written = text_.substr(start, at_ - start);
    if (written.empty()) return {};
    if (written.front() == '.' || written.back() == '.' ||
        written.find("..") != std::string::npos) {
      return std::string(what) + " has a dot at an end or two in a row";
    }
    return {};
  }

  std::string read_addr_spec() {
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    std::string& local = mailbox_.local_part;
    if (peek() == '"') {
      std::string value;
      if (std::string fault = read_quoted(local, value); !fault.empty()) return fault;
    } else if (std::string fault = read_dot_atom(local, "its local part"); !fault.empty()) {
      return fault;
    }
    const std::size_t local_end = at_;
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    if (peek() != '@') {
      if (at_end() || peek() == '>') return "it has no @";
      if (at_ > local_end && (is_atext(peek()) || peek() == '"')) {
        return "its local part holds a blank outside quotes";
      }
      return "its local part holds '" + std::string(1, peek()) + "'";
    }
    if (local.empty()) return "its local part (before the @) is empty";
    if (local.size() > kMaxLocalPartLength) {
      return "its local part is longer than " + std::to_string(kMaxLocalPartLength) + " characters";
    }
    ++at_;
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    if (peek() == '[') {
      if (std::string fault = read_domain_literal(); !fault.empty()) return fault;
    } else {
      if (std::string fault = read_dot_atom(mailbox_.domain, "its domain"); !fault.empty()) {
        return fault;
      }
      if (mailbox_.domain.empty()) {
        if (at_end() || peek() == '>' || peek() == ' ' || peek() == '(') {
          return "its domain (after the @) is empty";
        }
        return "its domain holds '" + std::string(1, peek()) + "'";
      }
      if (std::string fault = label_fault(mailbox_.domain); !fault.empty()) return fault;
    }
    const std::size_t domain_end = at_;
    if (std::string fault = skip_cfws(); !fault.empty()) return fault;
    if (at_ > domain_end && (is_atext(peek()) || peek() == '"' || peek() == '[')) {
      return "its domain holds a blank outside a domain literal";
    }
    return {};
  }

  // "[", text without '[', ']' or '\' and blanks, "]".
  std::string read_domain_literal() {
    const std::size_t start = at_++;
    for (;;) {
      if (at_end()) return "its domain literal has no closing ']'";
      const char c = peek();
      if (c == ']') break;
      if (c == '[' || c == '\\') return "its domain literal holds '" + std::string(1, c) + "'";
      ++at_;
    }
    ++at_;
    mailbox_.domain = text_.substr(start, at_ - start);
    return {};
  }

  // No label of an ASCII domain is longer than the name system takes.
  static std::string label_fault(std::string_view domain) {
    for (std::size_t at = 0; at <= domain.size();) {
      const std::size_t dot = std::min(domain.find('.', at), domain.size());
      const std::string_view label = domain.substr(at, dot - at);
      bool ascii = true;
      for (const char c : label) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
      if (ascii && label.size() > kMaxLabelLength) {
        return "a label of its domain is longer than " + std::to_string(kMaxLabelLength) +
               " characters";
      }
      at = dot + 1;
    }
    return {};
  }

  // Words (atoms and quoted strings) up to the '<', with blanks and
  // comments between them; after the first word a dot counts as a word's
  // character, as the obsolete phrase allows.
  std::string read_display_name() {
    std::string& name = mailbox_.display_name;
    bool first = true;
    for (;;) {
      if (std::string fault = skip_cfws(); !fault.empty()) return fault;
      std::string word;
      if (peek() == '"') {
        std::string written;
        if (std::string fault = read_quoted(written, word); !fault.empty()) return fault;
      } else if (is_atext(peek()) || (!first && peek() == '.')) {
        while (!at_end() && (is_atext(peek()) || peek() == '.')) word += text_[at_++];
      } else {
        break;
      }
      if (!first) name += ' ';
      name += word;
      first = false;
    }
    if (peek() == '<') return {};
    return "its display name holds '" + std::string(1, peek()) + "'";
  }

  std::string_view text_;
  Mailbox& mailbox_;
  std::size_t at_ = 0;
};

// The mailbox of `address`, or the fault that makes it none.
std::string read(std::string_view address, Mailbox& mailbox) {
  if (address.empty()) return "it is empty";
  if (std::string fault = character_fault(address); !fault.empty()) return fault;
  const Shape shape = shape_of(address);
  if (!shape.fault.empty()) return shape.fault;
  MailboxReader reader(address, mailbox);
  if (shape.angle_brackets) return reader.read_name_addr();
  if (address.size() > kMaxAddressLength) {
    return "it is longer than " + std::to_string(kMaxAddressLength) + " characters";
  }
  return reader.read_bare();
}

[[noreturn]] void refuse(std::string_view address, std::string_view origin,
                         const std::string& fault) {
  std::string shown = shown_text(address.substr(0, kShownBytes));
  if (address.size() > kShownBytes) shown += "...";
  throw std::invalid_argument(std::string(origin) + ": \"" + shown +
                              "\" is not one e-mail address: " + fault);
}

}  // namespace

std::string mail_address_fault(std::string_view address) {
  Mailbox mailbox;
  return read(address, mailbox);
}

void check_mail_address(std::string_view address, std::string_view origin) {
  read_mailbox(address, origin);
}

Mailbox read_mailbox(std::string_view address, std::string_view origin) {
  Mailbox mailbox;
  if (std::string fault = read(address, mailbox); !fault.empty()) refuse(address, origin, fault);
  return mailbox;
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
