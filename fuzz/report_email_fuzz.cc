// The report e-mail's writer on arbitrary addresses, names and values: an
// address that is not one mailbox is refused; any other message has
// exactly its eight headers in order, every line ends CR LF, the header is
// ASCII within its line limits but for the addresses (valid UTF-8), every
// encoded word is whole base64 of valid UTF-8, each address field holds
// the mailbox given, and the subject and the body read back as the writer
// promises (mail_value of what was given).

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8_text.h"
#include "simhost/report_email.h"
#include "strategy/rules/mail_address.h"

namespace {

using namespace orvanta::simhost;

// Builds one report mail from the input, has it written, and takes the text apart again with
// decoders of its own, so that an error in the writer's encoding is not hidden by the same error
// in the reading. The text is cut into lines, the header fields are walked in their fixed order,
// and what follows the blank line is the body. The subject and the body are then decoded and
// compared with mail_value of what went in; a broken rule ends in abort.
void check(bool holds) {
  if (!holds) std::abort();
}

int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

std::string from_base64(std::string_view text) {
  check(text.size() % 4 == 0);
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    unsigned digits[4];
    int padding = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=') {
        // Padding may stand only in the last two places of the last group; the check in the other
        // branch refuses a digit after it.
        check(i + 4 == text.size() && k >= 2);
        ++padding;
        digits[k] = 0;
      } else {
        check(padding == 0);
        const int digit = base64_digit(c);
        check(digit >= 0);
        digits[k] = static_cast<unsigned>(digit);
      }
    }
    // Four digits of 6 bits make 24 bits, or three bytes, less one for each '='. "TQ==" gives 19,
    // 16, 0, 0, so the group is 0x4D0000 and only its top byte, 'M', is kept.
    const unsigned group = digits[0] << 18 | digits[1] << 12 | digits[2] << 6 | digits[3];
    bytes += static_cast<char>(group >> 16 & 0xFF);
    if (padding < 2) bytes += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1) bytes += static_cast<char>(group & 0xFF);
  }
  return bytes;
}

// Encoded words, each after a blank, decoded and joined.
std::string decoded_words(const std::string& words) {
  std::string text;
  std::size_t at = 0;
  while (at < words.size()) {
    check(words[at] == ' ');
    const std::size_t start = at + 1;
    check(words.compare(start, 10, "=?UTF-8?B?") == 0);
    const std::size_t end = words.find("?=", start + 10);
    check(end != std::string::npos);
    const std::string bytes =
        from_base64(std::string_view(words).substr(start + 10, end - start - 10));
    check(orvanta::base::utf8_text(bytes) == bytes);  // whole characters in every word
    text += bytes;
    at = end + 2;
  }
  return text;
}

// A field's value, unfolded, after "Name:".
std::string unfolded(const std::vector<std::string>& lines, std::string_view field) {
  std::string value = lines[0].substr(field.size() + 1);
  for (std::size_t i = 1; i < lines.size(); ++i) value += lines[i];
  return value;
}

// The subject's value, unfolded and decoded.
std::string subject_read_back(const std::vector<std::string>& lines) {
  const std::string words = unfolded(lines, "Subject");
  if (words.find("=?") == std::string::npos) {
    // Plain: "Subject: " then the text, folded before blanks.
    check(words.empty() || words.front() == ' ');
    return words.empty() ? words : words.substr(1);
  }
  return decoded_words(words);
}

// An address field holds the one mailbox given: its address as given, in
// angle brackets after its display name, which reads back plain or from
// its encoded words.
void check_address_field(const std::vector<std::string>& lines, std::string_view field,
                         const std::string& given) {
  const orvanta::Mailbox mailbox = orvanta::read_mailbox(given, "given");
  const std::string value = unfolded(lines, field);
  if (mailbox.display_name.empty()) {
    check(value == " " + mailbox.addr_spec());
    return;
  }
  const std::string angle_addr = " <" + mailbox.addr_spec() + ">";
  check(value.size() > angle_addr.size() &&
        value.compare(value.size() - angle_addr.size(), angle_addr.size(), angle_addr) == 0);
  const std::string phrase = value.substr(0, value.size() - angle_addr.size());
  if (phrase.find("=?") != std::string::npos) {
    check(decoded_words(phrase) == mailbox.display_name);
  } else {
    const orvanta::Mailbox written = orvanta::read_mailbox(phrase + angle_addr, "written");
    check(written.display_name == mailbox.display_name &&
          written.addr_spec() == mailbox.addr_spec());
  }
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  std::abort();
}

// The body, quoted-printable decoded, lines joined by LF.
std::string body_read_back(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    check(line.size() <= kEncodedLineLength);
    bool soft = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const auto c = static_cast<unsigned char>(line[i]);
      check((c >= 0x20 && c < 0x7F) || c == '\t');
      if (c != '=') {
        text += static_cast<char>(c);
        continue;
      }
      // A '=' at the end of a line is a soft break: the next line continues this one and no LF is
      // added.
      if (i + 1 == line.size()) {
        soft = true;
        break;
      }
      check(i + 2 < line.size());
      // "=3D" gives 3 * 16 + 13 = 61, which is '='. Lower-case hex digits abort in hex_digit.
      text += static_cast<char>(hex_digit(line[i + 1]) * 16 + hex_digit(line[i + 2]));
      i += 2;
    }
    if (!soft) {
      // Blanks at a line's end may be lost in transport, so quoted-printable wants them encoded or
      // followed by a soft break.
      check(line.empty() || (line.back() != ' ' && line.back() != '\t'));
      text += '\n';
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  ReportMail mail;
  const bool plain_addresses = input.ConsumeBool();
  mail.from_addr = plain_addresses ? "help@example.net" : input.ConsumeRandomLengthString(300);
  mail.to_addr = plain_addresses ? "user@example.org" : input.ConsumeRandomLengthString(300);
  mail.date = "Thu, 05 Mar 2026 13:04:05 +0000";
  mail.message_id_left = message_id_left(input.ConsumeRandomLengthString(80), 1, 0x1234);
  mail.subject = input.ConsumeRandomLengthString(2000);
  const std::string name = input.ConsumeRandomLengthString(100);
  const std::string value = input.ConsumeRemainingBytesAsString();
  mail.lines = {{"Outcome", "Won"}, {name, value}};

  const bool addresses_fine = orvanta::mail_address_fault(mail.from_addr).empty() &&
                              orvanta::mail_address_fault(mail.to_addr).empty();
  std::string text;
  try {
    text = report_email_text(mail);
  } catch (const std::invalid_argument&) {
    check(!addresses_fine);
    return 0;
  }
  check(addresses_fine);

  // Lines, each ending CR LF, no other CR or LF.
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    check(end != std::string::npos);
    const std::string line = text.substr(at, end - at);
    check(line.find_first_of("\r\n") == std::string::npos && line.size() <= 998);
    lines.push_back(line);
    at = end + 2;
  }

  // Header fields: each begins a line with its name, continuations with a blank.
  static constexpr std::string_view kNames[] = {
      "Date",       "From",         "To",           "Subject",
      "Message-ID", "MIME-Version", "Content-Type", "Content-Transfer-Encoding"};
  std::size_t line = 0;
  std::vector<std::string> subject;
  std::vector<std::string> from;
  std::vector<std::string> to;
  for (const std::string_view field : kNames) {
    check(line < lines.size() && lines[line].compare(0, field.size(), field) == 0 &&
          lines[line].size() > field.size() && lines[line][field.size()] == ':');
    const bool address = field == "From" || field == "To" || field == "Message-ID";
    std::vector<std::string> folded;
    do {
      // Only an address may be outside ASCII, in valid UTF-8.
      for (const char c : lines[line]) {
        check((c >= 0x20 && c < 0x7F) || (address && static_cast<unsigned char>(c) >= 0x80));
      }
      check(orvanta::base::utf8_text(lines[line]) == lines[line]);
      check(address || lines[line].size() <= kFoldedLineLength);
      if (lines[line].find("=?") != std::string::npos) {
        check(lines[line].size() <= kEncodedLineLength);
      }
      folded.push_back(lines[line]);
      ++line;
    } while (line < lines.size() && !lines[line].empty() && lines[line][0] == ' ');
    check(address || folded.size() == 1 || field == "Subject");
    if (field == "Subject") subject = folded;
    if (field == "From") from = folded;
    if (field == "To") to = folded;
  }
  check(line < lines.size() && lines[line].empty());
  check_address_field(from, "From", mail.from_addr);
  check_address_field(to, "To", mail.to_addr);
  check(subject_read_back(subject) == mail_value(mail.subject));
  const std::vector<std::string> body(lines.begin() + static_cast<std::ptrdiff_t>(line) + 1,
                                      lines.end());
  check(body_read_back(body) ==
        "Outcome: Won\n" + mail_value(name) + ": " + mail_value(value) + "\n");
  return 0;
}
