// The address check against texts that are one mailbox (bare, with a display
// name, in UTF-8, with a domain literal) and texts that would put more than
// one, or another header, into a message.

#include "strategy/rules/mail_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {
namespace {

using ::testing::HasSubstr;

// Runs tables of address texts through three functions: mail_address_fault, which returns a fault
// text or an empty one, check_mail_address, which throws std::invalid_argument, and read_mailbox,
// which splits a text into display name, local part and domain. Accepted texts must come back with
// no fault and refused ones with a given piece of fault text. Separate tests cover the split into
// parts, the length limits, and the wording of the exception. The tests share no state, so they
// can run in any order.
TEST(MailAddress, TakesOneMailbox) {
  // 64 characters is the most a local part may have; RefusesWhatIsTooLong shows 65 being refused.
  const std::string longest_local(64, 'a');
  const std::string long_domain = std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                  std::string(57, 'd') + ".io";  // 254 in all with the local part
  // Literals such as "u@b\xc3\xbc" "cher.de" are split because a hex escape takes in every hex
  // digit that follows: unsplit, the c of "cher" would become part of \xbc. Keep the split when
  // editing these rows.
  const std::string kCases[] = {
      "player@example.com", "a@b", "first.last+tag@sub.example-host.org", "o'hara@example.ie",
      "!#$%&'*+-/?=^_`{|}~@x.y", "user@xn--bcher-kva.example", "a=b?c@example.com",
      longest_local + "@example.com", std::string(64, 'e') + "@" + long_domain.substr(0, 189),
      // Once refused as more than a bare ASCII address:
      "Eve <a@x>", "<a@x>", "\"a b\"@x", "a@x(c)", "j\xc3\xb8rn@x", "a @x", "a@[1.2.3.4]", "a@-x.y",
      "a@x_y.z",
      // UTF-8 and every form of RFC 5322's mailbox:
      "j\xc3\xbcrgen@example.de",
      "u@b\xc3\xbc"
      "cher.de",
      "User <u@example.com>", "u@[127.0.0.1]", "u@[IPv6:2001:db8::1]",
      "J\xc3\xbcrgen M\xc3\xbcller <j\xc3\xbcrgen@b\xc3\xbc"
      "cher.de>",
      "\xe7\x94\xa8\xe6\x88\xb7@\xe4\xbe\x8b\xe5\xad\x90.\xe5\xb9\xbf\xe5\x91\x8a",
      "\"Eve, the user\" <a@example.com>", "\"q\\\"x\" <a@b>", "John Q. Public <john@example.com>",
      "  Spaced   Name   <  a@b  >  ", "(comment) a@b (another (nested))", "Name (comment) <a@b>",
      "\"\" <a@b>", "\"a\\\\b\"@example.com", "\"a@b\"@example.com", "a@[x,y]",
      "\"\xe2\x80\x8fname\" <a@b>",  // a direction mark: no line break
      "x@localhost"};
  for (const std::string& address : kCases) {
    SCOPED_TRACE(address);
    // An empty text means the address has no fault, so a new accepted form needs only a row in the
    // table.
    EXPECT_EQ(mail_address_fault(address), "");
    EXPECT_NO_THROW(check_mail_address(address, "to_addr"));
  }
}

// Each row must be refused for its own reason, so the fault is compared as well as the refusal.
// Several rows break more than one rule and thereby fix which fault is reported: "a@x\r\nBcc: v@y"
// also has two @, yet the line break is named.
TEST(MailAddress, RefusesAnythingButOneAddress) {
  struct Case {
    const char* name;
    // A std::string, since two rows hold a NUL. They are built from sv literals, which carry their
    // length; a plain char pointer would end at the NUL and drop the rest.
    std::string address;
    // A piece of the expected text, not necessarily the whole.
    const char* fault;
  };
  using namespace std::string_view_literals;
  // Near neighbours draw the lines between faults. U+2028 and U+2029 count as line breaks, but
  // U+0085, vertical tab and form feed as control characters. A group is named as such although
  // "friends: a@x, b@y;" also holds a comma. An empty text "is empty", while a single blank "has
  // no @". The last row has 64 + 1 + 63 + 1 + 63 + 1 + 63 = 256 characters, with the local part
  // and each label within their own limits, so the total is what fails.
  const Case kCases[] = {
      {"a header after CR LF", "a@x\r\nBcc: v@y", "it holds a line break"},
      {"a header after LF", "a@x\nBcc: v@y", "it holds a line break"},
      {"a header after CR", "a@x\rBcc: v@y", "it holds a line break"},
      {"NUL", std::string("a@x\0b"sv), "it holds a NUL character"},
      {"another control character", "a@x\x1b", "it holds a control character"},
      {"DEL", "a@x\x7f", "it holds a control character"},
      {"a list", "a@x,b@y", "it is a list of addresses, not one"},
      {"a list with semicolons", "a@x;b@y", "it is a list of addresses, not one"},
      {"a blank", "a b@x", "its local part holds a blank outside quotes"},
      {"a tab", "a\t@x", "it holds a blank"},
      {"empty", "", "it is empty"},
      {"no @", "example.com", "it has no @"},
      {"two @", "a@b@c", "it has more than one @"},
      {"empty local part", "@x", "its local part (before the @) is empty"},
      {"empty domain", "a@", "its domain (after the @) is empty"},
      {"a dot first", ".a@x", "a dot at an end or two in a row"},
      {"two dots", "a..b@x", "a dot at an end or two in a row"},
      {"a domain dot last", "a@x.", "its domain has a dot at an end or two in a row"},
      {"a backslash", "a\\b@x", "its local part holds '\\'"},
      {"an encoded word", "=?UTF-8?B?QmNj?=@x", "the start of an encoded word"},
      {"an encoded display name", "=?UTF-8?B?RXZl?= <a@x>", "the start of an encoded word"},
      {"an encoded word in quotes", "\"=?UTF-8?B?RXZl?=\" <a@x>", "the start of an encoded word"},
      {"a header after CR LF in a display name", "Eve\r\nBcc: v@y <a@x>", "a line break"},
      {"a header after CR LF in quotes", "\"Eve\r\nBcc: v@y\" <a@x>", "a line break"},
      {"a header after CR LF in a comment", "a@x (c\r\nBcc: v@y)", "a line break"},
      {"a line separator",
       "Eve\xe2\x80\xa8"
       "Bcc: v@y <a@x>",
       "it holds a line break"},
      {"a paragraph separator", "a@x\xe2\x80\xa9", "it holds a line break"},
      {"a next-line control", "a@x\xc2\x85", "it holds a control character"},
      {"a vertical tab", "a@x\x0b", "it holds a control character"},
      {"a form feed", "a@x\x0c", "it holds a control character"},
      {"a NUL in a display name", std::string("E\0ve <a@x>"sv), "it holds a NUL character"},
      {"not UTF-8", "j\xf8rn@x", "it is not valid UTF-8"},
      {"a truncated sequence", "a@b\xc3", "it is not valid UTF-8"},
      {"an overlong slash", "a\xc0\xaf@x", "it is not valid UTF-8"},
      {"a surrogate", "a\xed\xa0\x80@x", "it is not valid UTF-8"},
      {"a list of mailboxes", "Eve <a@x>, Bob <b@y>", "it is a list of addresses, not one"},
      {"a list after a name", "Eve, the user <a@x>", "it is a list of addresses, not one"},
      {"a group", "undisclosed:;", "it is a group of addresses, not one"},
      {"a group with members", "friends: a@x, b@y;", "it is a group of addresses, not one"},
      {"a route", "<@relay.example:a@x>", "it is a group of addresses, not one"},
      {"two angle addresses", "<a@x> <b@y>", "more than one address in angle brackets"},
      {"an unclosed angle", "Eve <a@x", "has no closing '>'"},
      {"a closing angle alone", "a@x>", "its domain holds '>'"},
      {"an unclosed quote", "\"Eve <a@x>", "a quoted string without its closing quote"},
      {"an unclosed comment", "a@x (c", "a comment without its closing parenthesis"},
      {"an unclosed literal", "a@[1.2.3.4", "no closing ']'"},
      {"a bracket in a literal", "a@[1[2]", "its domain literal holds '['"},
      {"an address before the name", "a@x <b@y>", "its display name holds '@'"},
      {"text after the angle", "Eve <a@x> more", "it holds 'm' after the '>'"},
      {"a blank in the domain", "a@x y", "its domain holds a blank outside a domain literal"},
      {"a quote after the domain", "a@x\"y\"", "its domain holds '\"'"},
      {"an atom after a quoted local part", "\"a\"b@x", "its local part holds 'b'"},
      {"a literal after the local part", "a[x]@y", "its local part holds '['"},
      {"a dot first in a name", ".Eve <a@x>", "its display name holds '.'"},
      {"an empty angle", "<>", "it has no @"},
      {"a name alone", "Eve", "it has no @"},
      {"a blank only", " ", "it has no @"},
      {"a too long address in angles",
       "Eve <" + std::string(64, 'a') + "@" + std::string(63, 'b') + "." + std::string(63, 'c') +
           "." + std::string(63, 'd') + ">",
       "its address in angle brackets is longer than 254 characters"},
  };
  for (const Case& c : kCases) {
    // Traces the row's name, because the address itself may hold NUL, control characters or broken
    // UTF-8.
    SCOPED_TRACE(c.name);
    EXPECT_THAT(mail_address_fault(c.address), HasSubstr(c.fault));
  }
}

TEST(MailAddress, ReadsTheDisplayNameAndTheAddressOfAMailbox) {
  struct Case {
    const char* address;
    // The name as read: quotes and backslash escapes are undone, comments dropped and runs of
    // blanks reduced to one, so "  John  Q.  Public (Jr)  " gives "John Q. Public". It is empty
    // when the text has none.
    const char* display_name;
    // Unlike the display name, a quoted local part keeps its quotes: "a b"@x gives "a b" with
    // them.
    const char* local_part;
    // A domain literal keeps its square brackets.
    const char* domain;
  };
  constexpr Case kCases[] = {
      {"a@b", "", "a", "b"},
      {"User <u@example.com>", "User", "u", "example.com"},
      {"<u@example.com>", "", "u", "example.com"},
      {"  John  Q.  Public (Jr)  <  john @ example.com  >  ", "John Q. Public", "john",
       "example.com"},
      {"\"Eve, the \\\"user\\\"\" <a@x>", "Eve, the \"user\"", "a", "x"},
      {"\"a b\"@x", "", "\"a b\"", "x"},
      {"u@[127.0.0.1]", "", "u", "[127.0.0.1]"},
      {"(c) j\xc3\xbcrgen@b\xc3\xbc"
       "cher.de (d)",
       "", "j\xc3\xbcrgen",
       "b\xc3\xbc"
       "cher.de"},
      {"J\xc3\xbcrgen \"M\xc3\xbcller\" <j@x.de>", "J\xc3\xbcrgen M\xc3\xbcller", "j", "x.de"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.address);
    const Mailbox mailbox = read_mailbox(c.address, "to_addr");
    EXPECT_EQ(mailbox.display_name, c.display_name);
    EXPECT_EQ(mailbox.local_part, c.local_part);
    EXPECT_EQ(mailbox.domain, c.domain);
    // The parts must join back into a usable address, which is why the quotes and brackets stay in
    // them.
    EXPECT_EQ(mailbox.addr_spec(), std::string(c.local_part) + "@" + c.domain);
  }
}

TEST(MailAddress, RefusesWhatIsTooLong) {
  // The whole is just 67 characters, so the local part's own limit is what refuses it.
  EXPECT_THAT(mail_address_fault(std::string(65, 'a') + "@x"), HasSubstr("local part is longer"));
  EXPECT_THAT(mail_address_fault("a@" + std::string(64, 'b')), HasSubstr("longer than 63"));
  // Adds nine characters at a time until 29 rounds give 261. Labels of eight letters stay far
  // below 63, leaving the total length as the fault.
  std::string domain;
  while (domain.size() < 260) domain += "abcdefgh.";
  // The final "x" keeps the domain from ending in a dot, which would be a fault of its own.
  EXPECT_THAT(mail_address_fault("a@" + domain + "x"), HasSubstr("longer than 254 characters"));
}

TEST(MailAddress, TheErrorNamesTheOriginAndShowsTheValueEscaped) {
  try {
    // The length 15 is given explicitly so that the view reaches past the NUL to the \xff; update
    // it if the literal changes. The text holds a line break, a NUL and invalid UTF-8, and the
    // line break is the one reported.
    check_mail_address(std::string_view("a@x\r\nBcc: v@y\0\xff", 15), "--to-addr");
    // Reached when nothing was thrown; without it the test would pass silently.
    FAIL() << "the address was taken";
  } catch (const std::invalid_argument& error) {
    // CR and LF appear as \r and \n, other unprintable bytes as \x with two hex digits, so the
    // message itself stays on one line.
    EXPECT_EQ(std::string(error.what()),
              "--to-addr: \"a@x\\r\\nBcc: v@y\\x00\\xff\" is not one e-mail address: it holds a "
              "line break");
  }
  try {
    // 300 letters without an @ break two rules, and the length is the one named. The message shows
    // the first 120 characters followed by "...", which bounds its size for long input.
    check_mail_address(std::string(300, 'a'), "ORVANTA_SUPPORT_ADDRESS");
    FAIL() << "the address was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()), "ORVANTA_SUPPORT_ADDRESS: \"" + std::string(120, 'a') +
                                             "...\" is not one e-mail address: it is longer "
                                             "than 254 characters");
  }
}

}  // namespace
}  // namespace orvanta
