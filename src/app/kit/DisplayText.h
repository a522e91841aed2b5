#pragma once
// Texts that came from other players (names, room names, chat), as the game draws them: cleaned by
// the relay's rules (relay/TextRules.h) once more here, since a peer on the direct link or an older
// server may not have: control and invisible format characters removed, tabs and line breaks made
// spaces, NFC, white space trimmed.

#include <QString>
#include <string>

namespace app {

QString display_text(const std::string& utf8);

}  // namespace app
