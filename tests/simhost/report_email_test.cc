// The report e-mail's writer: its headers, the encoding of a subject that
// cannot be written as it is, the quoted-printable body and the refusal of
// addresses that are not one address. Python's mail parser reads the
// writer's messages back in test_written_texts.py.

#include "simhost/report_email.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace orvanta::simhost {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

// Each field is valid here, so a test can spoil or replace one field and know that any change in
// the result comes from that field.
ReportMail plain_mail() {
  ReportMail mail;
  mail.date = "Thu, 05 Mar 2026 13:04:05 +0000";
  mail.from_addr = "help@example.net";
  mail.to_addr = "user@example.org";
  mail.message_id_left = message_id_left("7", 1, 0xabc);
  mail.subject = "Orvanta on Stake_com / Instant Roulette: Won";
  mail.lines = {{"Outcome", "Won"}, {"Currency", "USD"}};
  return mail;
}

// The whole text is compared, so the order of the headers and the empty line before the body count
// too. The Message-ID joins the left part, 0xabc padded to 16 hex digits, with the domain of the
// From address.
TEST(ReportEmail, APlainMessage) {
  EXPECT_EQ(report_email_text(plain_mail()),
            "Date: Thu, 05 Mar 2026 13:04:05 +0000\r\n"
            "From: help@example.net\r\n"
            "To: user@example.org\r\n"
            "Subject: Orvanta on Stake_com / Instant Roulette: Won\r\n"
            "Message-ID: <7.1.0000000000000abc@example.net>\r\n"
            "MIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=UTF-8\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n"
            "\r\n"
            "Outcome: Won\r\n"
            "Currency: USD\r\n");
}

TEST(ReportEmail, ASubjectIsFoldedOrEncoded) {
  struct Case {
    const char* name;
    std::string subject;
    std::string header;
  };
  // A subject in plain ASCII is folded: "Subject: Orvanta on " and the 60 letters would make 80
  // columns, so the break goes before the letters. The others are written in base64. In the CR LF
  // case each of the two bytes first becomes U+FFFD (EF BF BD), so no second header can start.
  // Text that already looks like an encoded word is encoded again, or a reader would decode it and
  // show "A".
  const Case kCases[] = {
      {"a long plain subject folds at a blank",
       "Orvanta on " + std::string(60, 'a') + " / table: Won",
       "Subject: Orvanta on\r\n " + std::string(60, 'a') + " / table: Won\r\n"},
      {"outside ASCII", "Caf\xc3\xa9", "Subject: =?UTF-8?B?Q2Fmw6k=?=\r\n"},
      {"a header after CR LF", "a\r\nBcc: v@y", "Subject: =?UTF-8?B?Ye+/ve+/vUJjYzogdkB5?=\r\n"},
      {"an encoded word of its own",
       "=?UTF-8?B?QQ==?=", "Subject: =?UTF-8?B?PT9VVEYtOD9CP1FRPT0/PQ==?=\r\n"},
      {"empty", "", "Subject:\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_header("Subject", c.subject), c.header);
  }
}

// The first line has "Subject: " before its word: 9 + 10 + 48 + 2 = 69 columns for 9 characters,
// where a tenth would need 56 digits and 77 columns. A later line starts with one blank: 1 + 10 +
// 60 + 2 = 73 for 11 characters. So 9 + 8 * 11 = 97, and the last 3 take a tenth line.
TEST(ReportEmail, AnEncodedSubjectKeepsWholeCharactersWithinTheLineLimit) {
  std::string subject;
  for (int i = 0; i < 100; ++i) subject += "\xf0\x9f\x8e\xb0";  // four bytes each
  const std::string header = text_header("Subject", subject);
  std::size_t at = 0;
  int lines = 0;
  while (at < header.size()) {
    const std::size_t end = header.find("\r\n", at);
    // This has to end the test: with npos, end + 2 would wrap round to 1 and the loop would start
    // over.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - at, kEncodedLineLength);
    // 36 bytes or 44 bytes a word: whole characters, base64 of 48 or 60 digits.
    EXPECT_THAT(header.substr(at, end - at), HasSubstr("=?UTF-8?B?"));
    at = end + 2;
    ++lines;
  }
  EXPECT_EQ(lines, 10);  // 9 characters on the first line, 11 on the others
}

// The equals sign is the escape character and so is escaped itself, and a blank at the end of a
// line is written as =20 because mail transport may strip it.
TEST(ReportEmail, TheBodyIsQuotedPrintable) {
  EXPECT_EQ(quoted_printable("Currency: \xe2\x82\xac = euro "),
            "Currency: =E2=82=AC =3D euro=20\r\n");
  const std::string long_line = quoted_printable(std::string(200, 'x'));
  // 75 characters and the "=" of the soft break fill the 76 columns that quoted-printable allows;
  // 75 + 75 + 50 gives back the 200.
  EXPECT_EQ(long_line, std::string(75, 'x') + "=\r\n" + std::string(75, 'x') + "=\r\n" +
                           std::string(50, 'x') + "\r\n");
  // The length 6 is given because the text holds a NUL, where a plain C string would end. CR, LF
  // and NUL each turn into one U+FFFD. The expected literal is split because "b" and "c" would
  // otherwise be read as further hex digits of \xbd.
  EXPECT_EQ(mail_value(std::string_view("a\r\nb\0c", 6)),
            "a\xef\xbf\xbd\xef\xbf\xbd"
            "b\xef\xbf\xbd"
            "c");
}

TEST(ReportEmail, RefusesAnAddressThatIsNotOneAddress) {
  for (const char* field : {"from_addr", "to_addr"}) {
    SCOPED_TRACE(field);
    ReportMail mail = plain_mail();
    (std::string(field) == "to_addr" ? mail.to_addr : mail.from_addr) =
        "a@example.com\r\nBcc: victim@example.net";
    // The message has to name the field at fault, so both addresses are tried with the same bad
    // value.
    EXPECT_THAT([&] { report_email_text(mail); },
                ThrowsMessage<std::invalid_argument>(
                    AllOf(HasSubstr(std::string("send_email: ") + field + ": "),
                          HasSubstr("is not one e-mail address: it holds a line break"))));
  }
}

TEST(ReportEmail, AMailboxIsWrittenAsMailRequires) {
  struct Case {
    const char* name;
    std::string to_addr;
    std::string header;
  };
  // A name outside ASCII becomes an encoded word with the address on the next line, while an
  // address in UTF-8 stays as raw bytes. "John Q. Public" needs quotes for its dot, which no atom
  // may hold. Twelve times "Grand" after "To: " fills 75 columns, and a thirteenth would make 81,
  // so it moves to a folded line.
  const Case kCases[] = {
      {"a bare address", "user@example.org", "To: user@example.org\r\n"},
      {"angle brackets alone", " <user@example.org> ", "To: user@example.org\r\n"},
      {"comments and blanks left out", "(x) user @ example.org (y)", "To: user@example.org\r\n"},
      {"an address in UTF-8",
       "j\xc3\xbcrgen@b\xc3\xbc"
       "cher.de",
       "To: j\xc3\xbcrgen@b\xc3\xbc"
       "cher.de\r\n"},
      {"a domain literal", "u@[127.0.0.1]", "To: u@[127.0.0.1]\r\n"},
      {"a quoted local part", "\"a b\"@x", "To: \"a b\"@x\r\n"},
      {"a display name of atoms", "User  <u@example.com>", "To: User <u@example.com>\r\n"},
      {"a display name that needs quotes", "John Q. Public <j@x>",
       "To: \"John Q. Public\" <j@x>\r\n"},
      {"quotes and backslashes in a name", "\"a \\\"b\\\" \\\\\" <j@x>",
       "To: \"a \\\"b\\\" \\\\\" <j@x>\r\n"},
      {"a display name outside ASCII", "J\xc3\xbcrgen M\xc3\xbcller <j@x.de>",
       "To: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?=\r\n <j@x.de>\r\n"},
      {"both outside ASCII", "J\xc3\xbcrgen <j\xc3\xbc@x.de>",
       "To: =?UTF-8?B?SsO8cmdlbg==?=\r\n <j\xc3\xbc@x.de>\r\n"},
      {"a long name folds at its blanks",
       "Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand <a@b>",
       "To: Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand\r\n"
       " Grand <a@b>\r\n"},
      {"the address after a full line goes on its own",
       "Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand "
       "<a@example.com>",
       "To: Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand Grand\r\n"
       " <a@example.com>\r\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    ReportMail mail = plain_mail();
    mail.to_addr = c.to_addr;
    const std::string text = report_email_text(mail);
    // The + 2 steps over the CR LF before "To: ", and the one below keeps the CR LF that ends the
    // header. Searching up to "Subject: " takes in the folded lines as well.
    const std::size_t to = text.find("\r\nTo: ") + 2;
    EXPECT_EQ(text.substr(to, text.find("\r\nSubject: ") + 2 - to), c.header);
  }
}

TEST(ReportEmail, TheMessageIdTakesTheSendersDomainAlone) {
  const std::pair<const char*, const char*> kCases[] = {
      {"Help Desk <help@example.net>", "@example.net>"},
      {"help@[ 127.0.0.1 ]", "@[127.0.0.1]>"},
      {"h\xc3\xa9lp@\xc3\xa9xample.net (desk)", "@\xc3\xa9xample.net>"},
  };
  for (const auto& [from_addr, id_end] : kCases) {
    SCOPED_TRACE(from_addr);
    ReportMail mail = plain_mail();
    mail.from_addr = from_addr;
    const std::string text = report_email_text(mail);
    const std::size_t id = text.find("Message-ID: <7.1.0000000000000abc");
    ASSERT_NE(id, std::string::npos);
    // 33 is the length of the text searched for above: 13 up to and including "<", 4 for "7.1."
    // and 16 hex digits. What remains of the line starts at the "@".
    EXPECT_EQ(text.substr(id + 33, text.find("\r\n", id) - id - 33), id_end);
  }
}

TEST(ReportEmail, AMessageIdPartIsADotAtom) {
  // Blanks, line breaks and angle brackets are dropped from the run id, and an empty id becomes
  // "run", since a dot-atom may not start with a dot.
  EXPECT_EQ(message_id_left("run 7\r\n<x>", 3, 1), "run7x.3.0000000000000001");
  EXPECT_EQ(message_id_left("", 1, 0), "run.1.0000000000000000");
  ReportMail mail = plain_mail();
  // Set directly, the left part has not gone through message_id_left; the writer checks it again
  // and throws instead of cleaning it.
  mail.message_id_left = "a>\r\nBcc: v@y";
  EXPECT_THROW(report_email_text(mail), std::invalid_argument);
}

}  // namespace
}  // namespace orvanta::simhost
