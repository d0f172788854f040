/*
 * Parses the text of a settings document into a SettingsValue, or throws std::invalid_argument
 * saying what is wrong and where. read_settings_document first checks that the bytes are UTF-8,
 * then a Reader moves one position forward through the text. Containers still open sit on a stack
 * in the Reader, not in recursive calls: read_document opens them, adds each finished value to the
 * innermost and closes them. Beyond standard JSON it accepts a leading byte order mark, NaN and
 * the two infinities.
 */
#include "strategy/settings/settings_reader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanta {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string hex_byte(unsigned char byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(byte));
  return text;
}

// The offset of the first byte that does not belong to a well-formed UTF-8
// sequence (no overlong forms, no encoded surrogates, nothing past
// U+10FFFF), or npos.
std::size_t first_undecodable_byte(std::string_view text) {
  // char may be signed, so bytes are compared as unsigned.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  // Also false past the end, so a sequence cut off by the end of the text counts as malformed.
  const auto continues = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < text.size() && byte(i) >= low && byte(i) <= high;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The range allowed for the second byte, narrowed below for four lead bytes; later bytes
    // always have the full range.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF cannot lead at all; they
    // fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // A second byte below 0xA0 would encode a value under U+0800, which fits in two bytes; after
      // 0xED, one above 0x9F would encode a surrogate.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      // The same for four bytes: below 0x90 the value would fit in three, and 0xF4 0x90 would
      // already be U+110000.
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return i;
    }
    // The offset given is that of the lead byte, even when a later byte is the wrong one.
    if (!continues(i + 1, low, high)) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if (!continues(i + k, 0x80, 0xBF)) return i;
    }
    i += length;
  }
  return std::string_view::npos;
}

// Spreads the code over one to four bytes, six bits in each byte after the first: 0x20AC becomes
// E2 82 AC. Surrogates must not get here; read_code_point refuses or combines them.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Only the four blanks of the JSON grammar, so a vertical tab or a form feed between values is an
// error.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The double nearest to a number of the grammar that from_chars found out
// of range: infinity when its leading digit stands at a power of ten of 0 or
// more, otherwise zero (1e-400), each with the number's sign.
double out_of_range_real(std::string_view number) {
  const bool negative = number.front() == '-';
  if (negative) number.remove_prefix(1);
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    const bool exponent_negative = number[i] == '-';
    if (number[i] == '-' || number[i] == '+') ++i;
    for (; i < number.size(); ++i) {
      // Digits stop counting once the exponent reaches 10^9, which keeps it below 10^10 and clear
      // of overflow however many follow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  const std::size_t whole_digits = point == std::string_view::npos ? mantissa.size() : point;
  // Index of the first digit that is not zero; its distance from the point gives its power of ten.
  // In "123.4" that is 3 - 0 - 1 = 2, in "0.001" it is -(4 - 1) = -3.
  const std::size_t first = mantissa.find_first_not_of("0.");
  // from_chars reads a mantissa of zeros as zero, never out of range.
  const long long lead_power = first < whole_digits
                                   ? static_cast<long long>(whole_digits - first) - 1
                                   : -static_cast<long long>(first - whole_digits);
  // The number is known to be out of range, so its power of ten is far from 0 and the sign alone
  // decides: 25e400 has 400 + 1 and gives infinity.
  const double magnitude =
      exponent + lead_power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -magnitude : magnitude;
}

// Reads one document per object, since the position and the stack are not reset. It copies neither
// the text nor the source name, so both must outlive it.
class Reader {
 public:
  Reader(std::string_view text, const std::string& source) : text_(text), source_(source) {}

  // The outer loop starts a value, the inner one stores it and closes what ends with it. For
  // [1,[2]] the outer array opens, 1 is added and the comma leads back out; the inner array opens
  // and takes 2, its ']' makes it the current value, and the next round adds that to the outer
  // array.
  SettingsValue read_document() {
    if (text_.substr(0, kByteOrderMark.size()) == kByteOrderMark) pos_ = kByteOrderMark.size();
    skip_blanks();
    for (;;) {
      SettingsValue value;
      if (!open_or_read(value)) continue;
      // A complete value: add it to the containers, closing those that end.
      for (;;) {
        if (open_.empty()) {
          skip_blanks();
          if (pos_ != text_.size()) fail("extra data after the document");
          return value;
        }
        // Taken anew in each round, because pushing to the stack can move its elements and popping
        // destroys the last.
        Open& top = open_.back();
        add(top, std::move(value));
        skip_blanks();
        const char closing = top.is_object ? '}' : ']';
        if (consume(',')) {
          // No closing bracket is accepted after a comma: "[1,]" fails with "expected a value" and
          // an object at its missing member name.
          skip_blanks();
          if (top.is_object) read_name(top);
          break;
        }
        if (!consume(closing)) {
          fail(top.is_object ? "expected ',' or '}' after a member"
                             : "expected ',' or ']' after an element");
        }
        // Moves the content out before pop_back destroys the entry that `top` refers to.
        value = close(top);
        open_.pop_back();
      }
    }
  }

 private:
  // An array or object not yet closed.
  struct Open {
    bool is_object = false;
    SettingsValue::Array array;
    SettingsValue::Object object;
    std::string name;                                       // of the member whose value comes next
    std::unordered_map<std::string, std::size_t> position;  // of each name in `object`
  };

  // Reads a scalar, or an empty array or object, into `value` and answers
  // true; or opens a container whose first element comes next and answers
  // false.
  bool open_or_read(SettingsValue& value) {
    if (at_end()) fail("expected a value");
    const char c = text_[pos_];
    if (c != '[' && c != '{') {
      value = read_scalar();
      return true;
    }
    // Tested before the bracket is consumed, so the error points at it, and an empty container one
    // level too deep is refused too.
    if (open_.size() == kMaxSettingsDepth) {
      fail("arrays and objects nested more than " + std::to_string(kMaxSettingsDepth) +
           " levels deep");
    }
    ++pos_;
    skip_blanks();
    const bool is_object = c == '{';
    // The one place where a bracket may close without an element before it; such a container never
    // reaches the stack.
    if (consume(is_object ? '}' : ']')) {
      value = is_object ? SettingsValue(SettingsValue::Object{})
                        : SettingsValue(SettingsValue::Array{});
      return true;
    }
    open_.emplace_back().is_object = is_object;
    if (is_object) read_name(open_.back());
    return false;
  }

  // Leaves the position at the first character of the member's value, with the name kept in
  // `object` until add uses it.
  void read_name(Open& object) {
    if (at_end() || text_[pos_] != '"') fail("expected a member name in double quotes");
    object.name = read_text();
    skip_blanks();
    if (!consume(':')) fail("expected ':' after a member name");
    skip_blanks();
  }

  static void add(Open& open, SettingsValue value) {
    if (!open.is_object) {
      open.array.push_back(std::move(value));
      return;
    }
    // A repeated name keeps its first place but takes the last value: {"a":1,"b":2,"a":3} gives a
    // = 3, then b = 2. The map copies the name, so it can be moved into the object afterwards.
    const auto [where, is_new] = open.position.try_emplace(open.name, open.object.size());
    if (is_new) {
      open.object.emplace_back(std::move(open.name), std::move(value));
    } else {
      open.object[where->second].second = std::move(value);
    }
  }

  static SettingsValue close(Open& open) {
    return open.is_object ? SettingsValue(std::move(open.object))
                          : SettingsValue(std::move(open.array));
  }

  SettingsValue read_scalar() {
    const char c = text_[pos_];
    if (c == '"') return SettingsValue(read_text());
    if (c == '-' || is_digit(c)) {
      // Tried before read_number, which would fail on a '-' without a digit after it.
      if (consume_word("-Infinity")) return SettingsValue(-std::numeric_limits<double>::infinity());
      return read_number();
    }
    // What follows a word is not checked here: "nullx" reads as null, and the caller then fails at
    // the "x".
    if (consume_word("null")) return SettingsValue();
    if (consume_word("true")) return SettingsValue(true);
    if (consume_word("false")) return SettingsValue(false);
    if (consume_word("NaN")) return SettingsValue(std::numeric_limits<double>::quiet_NaN());
    if (consume_word("Infinity")) return SettingsValue(std::numeric_limits<double>::infinity());
    fail("expected a value");
  }

  SettingsValue read_number() {
    const std::size_t start = pos_;
    consume('-');
    if (consume('0')) {
      // A leading zero stands alone: "01" is a zero followed by extra data.
    } else if (!at_end() && is_digit(text_[pos_])) {
      skip_digits();
    } else {
      fail("expected a value");
    }
    bool integer = true;
    // The point is taken only with a digit after it. "1." therefore reads as 1, and the point left
    // over is an error for the caller; the exponent below works alike.
    if (!at_end() && text_[pos_] == '.' && pos_ + 1 < text_.size() && is_digit(text_[pos_ + 1])) {
      integer = false;
      ++pos_;
      skip_digits();
    }
    if (!at_end() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      std::size_t digits = pos_ + 1;
      if (digits < text_.size() && (text_[digits] == '+' || text_[digits] == '-')) ++digits;
      if (digits < text_.size() && is_digit(text_[digits])) {
        integer = false;
        pos_ = digits;
        skip_digits();
      }
    }
    const std::string_view number = text_.substr(start, pos_ - start);
    if (integer) {
      // Kept as digits, so no integer is too large to read; a fraction or an exponent makes a
      // real, even for 1e3.
      return SettingsValue(SettingsValue::Integer{number == "-0" ? "0" : std::string(number)});
    }
    double real = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), real);
    if (result.ec == std::errc::result_out_of_range) {
      real = out_of_range_real(number);
    } else if (result.ec != std::errc() || result.ptr != number.data() + number.size()) {
      fail_at(start, "unreadable number");
    }
    return SettingsValue(real);
  }

  // Expects the position at the opening quote and leaves it after the closing one. Bytes from 0x80
  // up are copied as they are, having passed the UTF-8 check.
  std::string read_text() {
    const std::size_t start = pos_;
    ++pos_;  // the opening quote
    std::string text;
    for (;;) {
      // Reported at the opening quote, as the end of the text would not show which one was left
      // open.
      if (at_end()) fail_at(start, "unterminated text");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return text;
      }
      if (static_cast<unsigned char>(c) < 0x20) {
        fail("raw control character in a text (write it as an escape)");
      }
      if (c != '\\') {
        text += c;
        ++pos_;
        continue;
      }
      const std::size_t escape = pos_;
      ++pos_;
      if (at_end()) fail_at(start, "unterminated text");
      switch (text_[pos_++]) {
        case '"':
          text += '"';
          break;
        case '\\':
          text += '\\';
          break;
        case '/':
          text += '/';
          break;
        case 'b':
          text += '\b';
          break;
        case 'f':
          text += '\f';
          break;
        case 'n':
          text += '\n';
          break;
        case 'r':
          text += '\r';
          break;
        case 't':
          text += '\t';
          break;
        case 'u':
          append_utf8(text, read_code_point(escape));
          break;
        default:
          fail_at(escape, "invalid escape");
      }
    }
  }

  // The character of a \uXXXX escape at `escape` (the backslash), pos_ just
  // after its 'u'; a high surrogate takes the low one of the next escape.
  std::uint32_t read_code_point(std::size_t escape) {
    const std::uint32_t code = read_hex4(escape);
    if (code >= 0xDC00 && code <= 0xDFFF) {
      fail_at(escape, "lone low surrogate escape (a UTF-8 text cannot hold it)");
    }
    if (code < 0xD800 || code > 0xDBFF) return code;
    // The second half must follow at once. If its escape is malformed the error names that escape;
    // if it is no low surrogate, the error below names the first.
    if (text_.substr(pos_, 2) == "\\u") {
      const std::size_t saved = pos_;
      pos_ += 2;
      const std::uint32_t low = read_hex4(saved);
      if (low >= 0xDC00 && low <= 0xDFFF) return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    fail_at(escape, "lone high surrogate escape (a UTF-8 text cannot hold it)");
  }

  std::uint32_t read_hex4(std::size_t escape) {
    std::uint32_t code = 0;
    // The length is tested first so that no pointer passes the end of the text. Fewer than four
    // hex digits, as in "12g4", leave `stop` short and fail below.
    const auto [stop, error] =
        text_.size() - pos_ >= 4
            ? std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16)
            : std::from_chars_result{text_.data() + pos_, std::errc::invalid_argument};
    if (error != std::errc() || stop != text_.data() + pos_ + 4) {
      fail_at(escape, "invalid \\uXXXX escape");
    }
    pos_ += 4;
    return code;
  }

  bool at_end() const { return pos_ == text_.size(); }

  bool consume(char c) {
    if (at_end() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool consume_word(std::string_view word) {
    // substr stops at the end of the text, so a word cut short compares unequal and nothing is
    // consumed.
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  void skip_blanks() {
    while (!at_end() && is_blank(text_[pos_])) ++pos_;
  }

  void skip_digits() {
    while (!at_end() && is_digit(text_[pos_])) ++pos_;
  }

  [[noreturn]] void fail(const std::string& what) const { fail_at(pos_, what); }

  // Line and column are counted from the start only when an error is thrown, which spares the
  // reading any bookkeeping. Columns count characters: continuation bytes (10xxxxxx) are passed
  // over.
  [[noreturn]] void fail_at(std::size_t offset, const std::string& what) const {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
        ++column;  // the first byte of a character
      }
    }
    std::string found;
    // Must precede the test of the byte, since there is none at the end of the text.
    if (offset == text_.size()) {
      found = ", the end of the text";
    } else if (static_cast<unsigned char>(text_[offset]) < 0x20 && !is_blank(text_[offset])) {
      found = ", the byte " + hex_byte(static_cast<unsigned char>(text_[offset]));
    }
    throw std::invalid_argument(source_ + " is not a JSON document: " + what + " at line " +
                                std::to_string(line) + ", column " + std::to_string(column) +
                                " (byte offset " + std::to_string(offset) + found + ")");
  }

  std::string_view text_;
  const std::string& source_;
  // Never greater than text_.size(), which the substr calls and the subtraction in read_hex4 rely
  // on.
  std::size_t pos_ = 0;
  // The outermost container comes first, the one being filled last.
  std::vector<Open> open_;
};

}  // namespace

SettingsValue read_settings_document(std::string_view text, const std::string& source) {
  // Runs over the whole text before any parsing, so a bad byte is reported ahead of a syntax error
  // that comes earlier.
  const std::size_t bad = first_undecodable_byte(text);
  if (bad != std::string_view::npos) {
    throw std::invalid_argument(source + " is not UTF-8 text: the byte " +
                                hex_byte(static_cast<unsigned char>(text[bad])) +
                                " at byte offset " + std::to_string(bad) + " cannot be decoded");
  }
  return Reader(text, source).read_document();
}

}  // namespace orvanta
