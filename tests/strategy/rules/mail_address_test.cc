// The address check against addresses that are one address and texts that
// would put more than one, or another header, into a message.

#include "strategy/rules/mail_address.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta {
namespace {

using ::testing::HasSubstr;

TEST(MailAddress, TakesOneBareAddress) {
  // 64 letters is the longest local part taken; RefusesWhatIsTooLong has one of 65 refused.
  const std::string longest_local(64, 'a');
  const std::string long_domain = std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                                  std::string(57, 'd') + ".io";  // 254 in all with the local part
  const std::string kCases[] = {"player@example.com",
                                "a@b",
                                "first.last+tag@sub.example-host.org",
                                "o'hara@example.ie",
                                "!#$%&'*+-/?=^_`{|}~@x.y",
                                "user@xn--bcher-kva.example",
                                "a=b?c@example.com",
                                longest_local + "@example.com",
                                std::string(64, 'e') + "@" + long_domain.substr(0, 189)};
  for (const std::string& address : kCases) {
    SCOPED_TRACE(address);
    // An empty fault text stands for an accepted address, and check_mail_address has to agree with
    // it by not throwing.
    EXPECT_EQ(mail_address_fault(address), "");
    EXPECT_NO_THROW(check_mail_address(address, "to_addr"));
  }
}

TEST(MailAddress, RefusesAnythingButOneAddress) {
  struct Case {
    const char* name;
    // A string_view carries its own length, so the NUL row keeps all five characters. As a plain C
    // string it would end at the NUL and become "a@x", which has no fault.
    std::string_view address;
    const char* fault;
  };
  using namespace std::string_view_literals;
  // Several rows break more than one rule, and the expected text fixes which fault is reported.
  // "Eve <a@x>" is refused for its blank, which comes before the bracket, while "\"a b\"@x" is
  // refused for its quote, which comes before the blank. Likewise "a@x,b@y" counts as a list, not
  // as an address with two @.
  const Case kCases[] = {
      {"a header after CR LF", "a@x\r\nBcc: v@y", "it holds a line break"},
      {"a header after LF", "a@x\nBcc: v@y", "it holds a line break"},
      {"a header after CR", "a@x\rBcc: v@y", "it holds a line break"},
      {"NUL", "a@x\0b"sv, "it holds a NUL character"},
      {"another control character", "a@x\x1b", "it holds a control character"},
      {"DEL", "a@x\x7f", "it holds a control character"},
      {"a list", "a@x,b@y", "it is a list of addresses, not one"},
      {"a list with semicolons", "a@x;b@y", "it is a list of addresses, not one"},
      {"a display name", "Eve <a@x>", "it holds a blank"},
      {"angle brackets", "<a@x>", "angle brackets"},
      {"a quoted local part", "\"a b\"@x", "angle brackets"},
      {"a comment", "a@x(c)", "a comment"},
      {"outside ASCII", "j\xc3\xb8rn@x", "it holds a character outside ASCII"},
      {"a blank", "a @x", "it holds a blank"},
      {"a tab", "a\t@x", "it holds a blank"},
      {"empty", "", "it is empty"},
      {"no @", "example.com", "it has no @"},
      {"two @", "a@b@c", "it has more than one @"},
      {"empty local part", "@x", "its local part (before the @) is empty"},
      {"empty domain", "a@", "its domain (after the @) is empty"},
      {"a dot first", ".a@x", "a dot at an end or two in a row"},
      {"two dots", "a..b@x", "a dot at an end or two in a row"},
      {"a domain dot last", "a@x.", "its domain has a dot at an end or two in a row"},
      {"a domain literal", "a@[1.2.3.4]", "its domain holds '['"},
      {"a hyphen first", "a@-x.y", "begins or ends with '-'"},
      {"an underscore in the domain", "a@x_y.z", "its domain holds '_'"},
      {"a backslash", "a\\b@x", "its local part holds '\\'"},
      {"an encoded word", "=?UTF-8?B?QmNj?=@x", "the start of an encoded word"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A substring is enough, because some rows give just the telling part of a longer message.
    EXPECT_THAT(mail_address_fault(c.address), HasSubstr(c.fault));
  }
}

TEST(MailAddress, RefusesWhatIsTooLong) {
  EXPECT_THAT(mail_address_fault(std::string(65, 'a') + "@x"), HasSubstr("local part is longer"));
  EXPECT_THAT(mail_address_fault("a@" + std::string(64, 'b')), HasSubstr("longer than 63"));
  // Labels of eight letters stay clear of the 63 limit, so that only the total length can be at
  // fault. The loop stops at 29 * 9 = 261 characters, and the "x" added below keeps the domain
  // from ending in a dot.
  std::string domain;
  while (domain.size() < 260) domain += "abcdefgh.";
  EXPECT_THAT(mail_address_fault("a@" + domain + "x"), HasSubstr("longer than 254 characters"));
}

TEST(MailAddress, TheErrorNamesTheOriginAndShowsTheValueEscaped) {
  try {
    // The length of 15 is given by hand so that the NUL and the byte after it belong to the value.
    // Both must show up escaped in the message, which thus stays on one line.
    check_mail_address(std::string_view("a@x\r\nBcc: v@y\0\xff", 15), "--to-addr");
    FAIL() << "the address was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_EQ(std::string(error.what()),
              "--to-addr: \"a@x\\r\\nBcc: v@y\\x00\\xff\" is not one e-mail address: it holds a "
              "line break");
  }
  try {
    // This value has no @ either, so the expected message also pins that the length is checked
    // first. The quoted value is cut to 120 characters followed by "...", which keeps an overlong
    // input from flooding the error.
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
