#include "simhost/report_email.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "base/utf8_text.h"
#include "strategy/rules/mail_address.h"

namespace orvanta::simhost {

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kWordStart = "=?UTF-8?B?";
constexpr std::string_view kWordEnd = "?=";

// Three bytes make four characters, "Man" giving "TWFu"; a rest of one or two bytes is padded with
// "=", so "M" gives "TQ==" and "Ma" gives "TWE=".
std::string base64(std::string_view bytes) {
  std::string text;
  std::size_t i = 0;
  const auto byte = [&bytes](std::size_t at) -> unsigned {
    return static_cast<unsigned char>(bytes[at]);
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) text += kBase64[group >> shift & 0x3F];
  }
  if (i + 1 == bytes.size()) {
    const unsigned group = byte(i) << 16;
    text += kBase64[group >> 18 & 0x3F];
    text += kBase64[group >> 12 & 0x3F];
    text += "==";
  } else if (i + 2 == bytes.size()) {
    const unsigned group = byte(i) << 16 | byte(i + 1) << 8;
    text += kBase64[group >> 18 & 0x3F];
    text += kBase64[group >> 12 & 0x3F];
    text += kBase64[group >> 6 & 0x3F];
    text += '=';
  }
  return text;
}

// The bytes an encoded word takes on a line with `room` characters.
std::size_t word_bytes(std::size_t room) {
  // Base64 comes in groups of four characters for three bytes, so the division rounds down. A
  // continuation line has a room of 75: 75 - 10 - 2 = 63, which holds 15 groups, or 45 bytes.
  return (room - kWordStart.size() - kWordEnd.size()) / 4 * 3;
}

// "Name: " and the value as encoded words of whole characters, one a line,
// without the last line's CR LF.
std::string encoded_words(std::string_view name, const std::string& value) {
  std::string text = std::string(name) + ":";
  std::size_t room = word_bytes(kEncodedLineLength - text.size() - 1);
  std::string chunk;
  const auto flush = [&] {
    text.append(" ").append(kWordStart).append(base64(chunk)).append(kWordEnd);
    chunk.clear();
  };
  base::for_each_character(value, [&](char32_t, std::string_view bytes) {
    if (chunk.size() + bytes.size() > room) {
      flush();
      text += "\r\n";
      room = word_bytes(kEncodedLineLength - 1);
    }
    chunk += bytes;
  });
  if (!chunk.empty()) flush();
  return text;
}

std::string encoded_header(std::string_view name, const std::string& value) {
  return encoded_words(name, value) + "\r\n";
}

// "Name: " and the value folded at its blanks, or empty when it cannot be
// written as it is.
std::string plain_header(std::string_view name, const std::string& value) {
  for (const char c : value) {
    if (c < 0x20 || c > 0x7E) return {};
  }
  if (value.empty() || value.front() == ' ' || value.back() == ' ' ||
      value.find("  ") != std::string::npos || value.find("=?") != std::string::npos) {
    return {};
  }
  std::string text = std::string(name) + ": ";
  std::size_t line_start = 0;
  std::size_t word_start = 0;
  for (std::size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] != ' ') continue;
    // value[word_start, i) is the next word, with its blank before it.
    const std::size_t line_length = text.size() - line_start;
    // The first word stays beside the name. Each later word brings its blank along, so a folded
    // line starts with that blank, which marks it as a continuation.
    if (word_start > 0 && line_length + (i - word_start) > kFoldedLineLength) {
      text += "\r\n";
      line_start = text.size();
    }
    text.append(value, word_start, i - word_start);
    // A single word too long for its line cannot be folded; the empty result sends text_header to
    // encoded words.
    if (text.size() - line_start > kFoldedLineLength) return {};
    word_start = i;
  }
  return text + "\r\n";
}

bool is_id_part(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_ascii_atext(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

// A display name as a phrase: its words when they are atoms, else one
// quoted string; empty when it is not printable ASCII.
std::string ascii_phrase(const std::string& name) {
  bool words = name.front() != ' ' && name.back() != ' ' && name.find("  ") == std::string::npos;
  for (const char c : name) {
    if (c < 0x20 || c > 0x7E) return {};
    words = words && (c == ' ' || is_ascii_atext(c));
  }
  if (words) return name;
  std::string phrase = "\"";
  for (const char c : name) {
    if (c == '"' || c == '\\') phrase += '\\';
    phrase += c;
  }
  return phrase + '"';
}

// `text` folded before its blanks into lines of at most 78 characters,
// without the last line's CR LF; empty when a piece between blanks does not
// fit a line.
std::string folded_at_blanks(const std::string& text) {
  std::string folded;
  std::size_t line_start = 0;
  std::size_t piece_start = 0;
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != ' ') continue;
    // text[piece_start, i) is the next piece, with its blank before it.
    if (piece_start > 0 && folded.size() - line_start + (i - piece_start) > kFoldedLineLength) {
      folded += "\r\n";
      line_start = folded.size();
    }
    folded.append(text, piece_start, i - piece_start);
    if (folded.size() - line_start > kFoldedLineLength) return {};
    piece_start = i;
  }
  return folded;
}

// "Name: " and one mailbox: the address as it was given (in UTF-8 when it
// is outside ASCII), after the display name as a phrase folded at its
// blanks, or as encoded words with the address on a line of its own.
std::string address_header(std::string_view name, const Mailbox& mailbox) {
  const std::string prefix = std::string(name) + ": ";
  if (mailbox.display_name.empty()) return prefix + mailbox.addr_spec() + "\r\n";
  const std::string angle_addr = "<" + mailbox.addr_spec() + ">";
  const std::string phrase = ascii_phrase(mailbox.display_name);
  const std::string folded = phrase.empty() ? std::string() : folded_at_blanks(prefix + phrase);
  if (!folded.empty()) {
    const std::size_t last_line = folded.size() - std::min(folded.size(), folded.rfind('\n') + 1);
    const bool fits = last_line + 1 + angle_addr.size() <= kFoldedLineLength;
    return folded + (fits ? " " : "\r\n ") + angle_addr + "\r\n";
  }
  return encoded_words(name, mailbox.display_name) + "\r\n " + angle_addr + "\r\n";
}

void check_id_left(std::string_view left) {
  bool fine = !left.empty() && left.front() != '.' && left.back() != '.' &&
              left.find("..") == std::string_view::npos && left.size() <= 200;
  for (const char c : left) fine = fine && (is_id_part(c) || c == '.');
  if (!fine) {
    throw std::invalid_argument("send_email: \"" + shown_text(left) +
                                "\" cannot begin a Message-ID");
  }
}

}  // namespace

std::string mail_value(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  base::for_each_character(text, [&value](char32_t code, std::string_view bytes) {
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0)) {
      value += base::kReplacement;
    } else {
      value += bytes;
    }
  });
  return value;
}

std::string text_header(std::string_view name, std::string_view value) {
  const std::string text = mail_value(value);
  // Settled first, because an empty answer from plain_header means refusal.
  if (text.empty()) return std::string(name) + ":\r\n";
  std::string plain = plain_header(name, text);
  return plain.empty() ? encoded_header(name, text) : plain;
}

std::string quoted_printable(std::string_view text) {
  std::string out;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool last = i + 1 == text.size();
    std::string piece;
    // A blank or tab that ends the text is written as hex, since trailing white space may be lost
    // in transit.
    if ((byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last)) {
      piece = static_cast<char>(byte);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", byte);
      piece = hex;
    }
    // A soft break ("=" at the end) keeps every line within the limit.
    if (out.size() - line_start + piece.size() > kEncodedLineLength - 1) {
      out += "=\r\n";
      line_start = out.size();
    }
    out += piece;
  }
  return out + "\r\n";
}

std::string message_id_left(std::string_view run_id, long long number, std::uint64_t random) {
  std::string left;
  for (const char c : run_id) {
    // Dots are dropped here. With 64 characters at most and a tail of at most 38, the result stays
    // within check_id_left's 200.
    if (is_id_part(c) && left.size() < 64) left += c;
  }
  if (left.empty()) left = "run";
  char tail[48];
  std::snprintf(tail, sizeof tail, ".%lld.%016llx", number,
                static_cast<unsigned long long>(random));
  return left + tail;
}

std::string report_email_text(const ReportMail& mail) {
  const Mailbox from = read_mailbox(mail.from_addr, "send_email: from_addr");
  const Mailbox to = read_mailbox(mail.to_addr, "send_email: to_addr");
  check_id_left(mail.message_id_left);
  // A domain literal's blanks have no place in a Message-ID.
  std::string domain;
  for (const char c : from.domain) {
    if (c != ' ') domain += c;
  }
  std::string text;
  text += text_header("Date", mail.date);
  text += address_header("From", from);
  text += address_header("To", to);
  text += text_header("Subject", mail.subject);
  text += "Message-ID: <" + mail.message_id_left + "@" + domain + ">\r\n";
  text += "MIME-Version: 1.0\r\n";
  text += "Content-Type: text/plain; charset=UTF-8\r\n";
  text += "Content-Transfer-Encoding: quoted-printable\r\n";
  text += "\r\n";
  for (const auto& [name, value] : mail.lines) {
    text += quoted_printable(mail_value(name) + ": " + mail_value(value));
  }
  return text;
}

}  // namespace orvanta::simhost
