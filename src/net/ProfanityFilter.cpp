/*
 * Runs the word list one entry at a time over a working copy of the text and overwrites hits in
 * place, so later entries search what earlier ones left. Mask symbols come from a generator that
 * each thread seeds on first use.
 */
#include "net/ProfanityFilter.h"

#include <random>

namespace net {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The caller keeps at + entry.size() within the text. Only the text is lowered, so an entry
// holding a capital would never match.
bool matches_at(std::string_view text, std::size_t at, std::string_view entry) {
  for (std::size_t i = 0; i < entry.size(); ++i)
    if (lower(text[at + i]) != entry[i]) return false;
  return true;
}

std::mt19937& generator() {
  thread_local std::mt19937 rng{std::random_device{}()};
  return rng;
}

}  // namespace

const std::vector<std::string>& ProfanityFilter::arr_bad() {
  // Letters and at most one space; no entry holds an earlier one, so every entry can still match
  // once the earlier ones are masked.
  static const std::vector<std::string> entries = {
      "fuck",     "shit",     "bitch", "bastard",   "asshole",   "dickhead", "cunt",
      "wanker",   "bollocks", "twat",  "prick",     "douchebag", "jackass",  "dumbass",
      "arsehole", "scumbag",  "piss",  "screw you", "drop dead",
  };
  return entries;
}

std::string ProfanityFilter::filter(std::string_view text) {
  std::string out(text);
  std::uniform_int_distribution<std::size_t> pick(0, MASK_SYMBOLS.size() - 1);
  for (const std::string& entry : arr_bad()) {
    if (entry.size() > out.size()) continue;
    std::string mask;
    for (std::size_t at = 0; at + entry.size() <= out.size();) {
      if (!matches_at(out, at, entry)) {
        ++at;
        continue;
      }
      // Drawn at the first hit, so an entry that does not occur uses no random numbers.
      if (mask.empty())
        for (std::size_t i = 0; i < entry.size(); ++i) mask.push_back(MASK_SYMBOLS[pick(generator())]);
      out.replace(at, entry.size(), mask);
      at += entry.size();
    }
  }
  return out;
}

}  // namespace net
