// A value of the settings document, as the host's own reader (Python's json
// module) gives it: null, a boolean, an integer of any size, a real, a text,
// an array, or an object whose members keep the order of the document.
//
// Integers are kept exactly, as their decimal digits, so that a value the
// run cannot hold is refused rather than rounded. Texts are UTF-8. A value
// read by read_settings_document is nested at most kMaxSettingsDepth levels
// deep, so that copying, comparing, writing and destroying it (all
// recursive) stay far inside any thread's stack.

#ifndef ORVANTA_STRATEGY_SETTINGS_SETTINGS_VALUE_H_
#define ORVANTA_STRATEGY_SETTINGS_SETTINGS_VALUE_H_

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvanta {

class SettingsValue {
 public:
  // An integer of any size: its decimal digits, after a '-' when it is
  // negative; no leading zeros, and zero is "0" (the document's -0 too).
  struct Integer {
    std::string digits;
    friend bool operator==(const Integer&, const Integer&) = default;
  };
  using Array = std::vector<SettingsValue>;
  using Member = std::pair<std::string, SettingsValue>;
  // Members in the order of the document; each name occurs once.
  using Object = std::vector<Member>;
  using Data = std::variant<std::nullptr_t, bool, Integer, double, std::string, Array, Object>;

  SettingsValue() = default;  // null
  SettingsValue(std::nullptr_t) {}
  explicit SettingsValue(bool value) : data_(value) {}
  explicit SettingsValue(Integer value) : data_(std::move(value)) {}
  explicit SettingsValue(double value) : data_(value) {}
  explicit SettingsValue(std::string value) : data_(std::move(value)) {}
  // Not a boolean, which a character pointer would otherwise become.
  explicit SettingsValue(const char*) = delete;
  explicit SettingsValue(Array value) : data_(std::move(value)) {}
  explicit SettingsValue(Object value) : data_(std::move(value)) {}

  const Data& data() const { return data_; }
  bool is_null() const { return std::holds_alternative<std::nullptr_t>(data_); }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&data_);
  }

  // The value of the member `name` of an object; nullptr when this is no
  // object or has no such member.
  const SettingsValue* find(std::string_view name) const;

  // Whether this is the text `text`, or the integer `number`.
  friend bool operator==(const SettingsValue& value, std::string_view text);
  friend bool operator==(const SettingsValue& value, long long number);
  // Equal kinds and equal contents; a real compares as a double (NaN equals
  // nothing).
  friend bool operator==(const SettingsValue&, const SettingsValue&) = default;

 private:
  Data data_;
};

// How deep a settings document may nest arrays and objects. The host's own
// reader gives up near this depth too (Python's recursion limit); a real
// settings document is one flat object.
inline constexpr std::size_t kMaxSettingsDepth = 1000;

// The value as JSON text, without blanks: texts keep their UTF-8 and escape
// '"', '\' and control characters; reals are written as the host writes
// them (shortest round trip, "5.0", "1e+16", "NaN", "Infinity").
std::string to_json_text(const SettingsValue& value);

// Writes to_json_text(value), for test messages.
std::ostream& operator<<(std::ostream& out, const SettingsValue& value);

}  // namespace orvanta

#endif  // ORVANTA_STRATEGY_SETTINGS_SETTINGS_VALUE_H_
