/*
 * Brings client text into one canonical form and derives a comparison key from it.
 * clean_unicode_text() has a short path for printable ASCII and a full one through ICU that
 * filters, normalises, trims and cuts, in that order. name_key() expects text already cleaned that
 * way.
 */
#include "relay/TextRules.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace relay {

namespace {

const icu::Normalizer2& nfc() {
  static const icu::Normalizer2* instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    return U_SUCCESS(status) ? n : nullptr;
  }();
  return *instance;
}

icu::UnicodeString normalized(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString out = nfc().normalize(text, status);
  return U_SUCCESS(status) ? out : text;
}

// Asked before removed(): tabs and line breaks are control characters too, and would vanish and
// join two words if the order were turned round.
bool becomes_space(UChar32 c) {
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x85 || c == 0x2028 ||
         c == 0x2029;
}

bool removed(UChar32 c) {
  const auto type = static_cast<UCharCategory>(u_charType(c));
  return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::string clean_unicode_text(std::string_view input, std::size_t max_chars) {
  // Plain printable ASCII (most names and chat) is already in every form the rules want.
  bool plain = true;
  for (char ch : input) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c >= 0x7f) {
      plain = false;
      break;
    }
  }
  if (plain) {
    std::string_view s = input;
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    // In ASCII one byte is one code point, so a cut by bytes keeps the same limit as the full
    // path.
    return std::string(s.substr(0, max_chars));
  }

  const icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(input.data(), static_cast<std::int32_t>(input.size())));
  icu::UnicodeString kept;
  for (std::int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (becomes_space(c))
      kept.append(static_cast<UChar32>(' '));
    else if (!removed(c))
      kept.append(c);
  }
  // Normalising follows the filter because a removed character may have stood between a letter and
  // its accent: e, U+200B, U+0301 becomes "é" only once the zero-width space is gone.
  const icu::UnicodeString whole = normalized(kept);
  std::int32_t begin = 0, end = whole.length();
  while (begin < end && u_isUWhiteSpace(whole.char32At(begin))) begin = whole.moveIndex32(begin, 1);
  while (end > begin) {
    const std::int32_t last = whole.moveIndex32(end, -1);
    if (!u_isUWhiteSpace(whole.char32At(last))) break;
    end = last;
  }
  // Cut after `max_chars` code points.
  std::int32_t cut = begin;
  // Steps by code point, so a surrogate pair counts as one and is not split.
  for (std::size_t n = 0; n < max_chars && cut < end; ++n) cut = whole.moveIndex32(cut, 1);
  return utf8(whole.tempSubStringBetween(begin, cut));
}

std::string name_key(std::string_view cleaned) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(cleaned.data(), static_cast<std::int32_t>(cleaned.size())));
  // Folding can leave text that is no longer in NFC, hence the second normalising below.
  text.foldCase(U_FOLD_CASE_DEFAULT);
  return utf8(normalized(text));
}

}  // namespace relay
