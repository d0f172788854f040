// The report e-mail of a live run as the embedded host writes it: one
// message in the Internet Message Format (RFC 5322), lines ending CR LF,
// that a mail program reads back with exactly the headers written.
//
//   Date, From, To, Subject, Message-ID, MIME-Version, Content-Type
//   (text/plain, UTF-8) and Content-Transfer-Encoding (quoted-printable),
//   a blank line, then one "name: value" line per value of the report.
//
// Each address is written only when it is one mailbox
// (strategy/rules/mail_address.h); anything else is refused. A mailbox is
// written as mail requires:
//   - its address (local-part@domain) as it was given, without the comments
//     and blanks around it; an address outside ASCII is written in UTF-8,
//     which makes the message an internationalized one (RFC 6532), sent
//     with SMTPUTF8 (RFC 6531);
//   - its display name, if it has one, before the address in angle
//     brackets: as plain words or one quoted string when it is printable
//     ASCII that fits its line, else as RFC 2047 encoded words (UTF-8,
//     base64) on lines of at most 76 characters, the address on a line of
//     its own after them;
//   - the Message-ID ends with the sender's domain (a domain literal's
//     blanks left out).
// Every other text (the subject's casino and table names, the body's
// values) may hold anything: it is taken as UTF-8 (a byte that is not
// becomes U+FFFD), its control characters (CR, LF and NUL among them)
// become U+FFFD, and then
//   - the subject is written as it is when it is printable ASCII that folds
//     at its blanks within 78 characters a line (and holds no "=?", no
//     blank at either end and no two blanks in a row); else as RFC 2047
//     encoded words (UTF-8, base64), each of whole characters, on lines
//     of at most 76 characters;
//   - the body is quoted-printable (RFC 2045), lines of at most 76
//     characters, so a value can neither start a line nor pass the limit.
// A header line is longer than 78 characters, or holds a character outside
// ASCII, only when it holds an address (From, To, and Message-ID with the
// sender's domain); no line passes 998.

#ifndef ORVANTA_SIMHOST_REPORT_EMAIL_H_
#define ORVANTA_SIMHOST_REPORT_EMAIL_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::simhost {

struct ReportMail {
  std::string date;  // the Date, as mail_date writes it
  std::string from_addr;
  std::string to_addr;
  // The part of the Message-ID before its @ (the sender's domain follows):
  // letters, digits, '-' and single dots inside, as message_id_left makes.
  std::string message_id_left;
  std::string subject;
  std::vector<std::pair<std::string, std::string>> lines;  // the body: name, value
};

// The message. std::invalid_argument naming "send_email: from_addr" or
// "send_email: to_addr" when an address is not one mailbox, and when the
// Message-ID's part is not as above.
std::string report_email_text(const ReportMail& mail);

// A Message-ID's part before the @, unique to a message: the run id's
// letters, digits and '-' (else "run"), the message's number in the run
// and 64 random bits, "17.1.3f9a0c2e4b6d8e10".
std::string message_id_left(std::string_view run_id, long long number, std::uint64_t random);

// The pieces, for tests and fuzz targets. A header field, "Name: value"
// and CR LF, folded or encoded as above (REQUIRES: a name of at most 20
// letters and '-'); a value as the header and body take it (valid UTF-8,
// control characters as U+FFFD); and a text as quoted-printable lines,
// each ending CR LF.
std::string text_header(std::string_view name, std::string_view value);
std::string mail_value(std::string_view text);
std::string quoted_printable(std::string_view text);

inline constexpr std::size_t kFoldedLineLength = 78;
inline constexpr std::size_t kEncodedLineLength = 76;

}  // namespace orvanta::simhost

#endif  // ORVANTA_SIMHOST_REPORT_EMAIL_H_
