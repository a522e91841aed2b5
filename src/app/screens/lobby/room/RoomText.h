#pragma once
// What the lobby room draws of other members: names and statuses through the word filter, cleaned and
// shown as plain text; colours only when they are exactly six hexadecimal digits.

#include <cstdint>
#include <optional>
#include <string>

#include <QColor>
#include <QString>

namespace store {
class SteamLobby;
}

namespace app {

class Global;

namespace room_text {

// A member's text as a label shows it: masked, cleaned, plain.
QString shown(const std::string& utf8);
// The same for a button's caption, where "&" would otherwise mark a shortcut.
QString caption(const std::string& utf8);
// A fighter's character as a match row shows it: a scene path (a headless peer's) by the fighter's
// name, a custom character by its short name.
QString character(const Global& global, const std::string& name_or_path);
// "RRGGBB" as a colour, or nothing for any other text.
std::optional<QColor> checked_color(const std::string& hex);
// A member's name colour: the own chosen one for the own id, else the member's published
// "name_color"; nothing when none or not six hexadecimal digits.
std::optional<QColor> remote_name_color(store::SteamLobby& lobby, const Global& global,
                                        std::int64_t steam_id);

}  // namespace room_text
}  // namespace app
