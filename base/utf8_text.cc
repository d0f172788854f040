/*
 * Decodes one sequence at a time and, through for_each_character, copies the well-formed ones and
 * writes U+FFFD for each byte that starts none.
 */
#include "base/utf8_text.h"

namespace orvanta::base {

namespace text_internal {

// `text` must not be empty: its first byte is read unchecked.
Decoded decode_one(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead};
  std::size_t length;
  char32_t code;
  char32_t least;
  // C0 and C1 could begin only overlong forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return {0, 0};
  }
  if (text.size() < length) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {0, 0};
    // For E2 82 AC, `code` goes from 0x2 to 0x82 to 0x20AC.
    code = code << 6 | (byte(i) & 0x3F);
  }
  // E0 80 80 is overlong (0 is below 0x800), ED A0 80 gives the surrogate 0xD800, and F4 90 80 80
  // gives 0x110000.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {length, code};
}

}  // namespace text_internal

std::string utf8_text(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  for_each_character(text, [&valid](char32_t, std::string_view bytes) { valid += bytes; });
  return valid;
}

}  // namespace orvanta::base
