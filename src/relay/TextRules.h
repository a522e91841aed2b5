#pragma once
// How the relay cleans the texts its clients give it (names, room names, versions, chat) and when
// two names are the same. The game applies the same rules again to what it draws:
//   1. control characters (Cc) and invisible format characters (Cf: zero-width spaces and joiners,
//      direction marks, the byte-order mark) are removed; tabs, line breaks and the line and
//      paragraph separators become a space
//   2. Unicode NFC, so a letter typed with a combining accent is the same as the accented letter
//   3. white space (any Unicode White_Space, the no-break space too) trimmed from both ends
//   4. cut to the length allowed, in code points
// Names are the same when their full case foldings (then NFC) are: "ÉÉÉ" is "ééé", "STRASSE" is
// "straße". A name left empty by these rules is no name.

#include <cstddef>
#include <string>
#include <string_view>

namespace relay {

// `utf8` must be valid UTF-8 (the codec lets nothing else through).
std::string clean_unicode_text(std::string_view utf8, std::size_t max_chars);
// The key under which two cleaned names are one.
std::string name_key(std::string_view cleaned);

}  // namespace relay
