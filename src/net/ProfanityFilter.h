#pragma once
// Masks listed offensive words in texts that players see or publish: chat lines, names and emotes.
// Matching ignores letter case and word boundaries; each occurrence becomes a run of symbols of the
// same length, so a filtered text keeps its length and never gains a letter.

#include <string>
#include <string_view>
#include <vector>

namespace net {

class ProfanityFilter {
 public:
  ProfanityFilter() = delete;

  // The symbols a mask is drawn from, each with the same chance.
  static constexpr std::string_view MASK_SYMBOLS = "!@#$%^~";

  // The text with every occurrence of every listed entry masked; within one call all occurrences of
  // one entry get the same mask. Draws from a generator of its own, never a match's.
  static std::string filter(std::string_view text);
  // The entries, lower case, in the order they are applied.
  static const std::vector<std::string>& arr_bad();
};

}  // namespace net
