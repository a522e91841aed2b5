/*
 * Turns text from other lobby members into what the room's widgets can draw: names and captions
 * pass through the word filter, and colours through a strict check that gives nothing on bad
 * input.
 */
#include "app/screens/lobby/room/RoomText.h"

#include "app/core/Global.h"
#include "app/kit/DisplayText.h"
#include "net/ProfanityFilter.h"
#include "store/Steam.h"
#include "store/lobby/SteamLobby.h"

namespace app::room_text {

QString shown(const std::string& utf8) { return display_text(net::ProfanityFilter::filter(utf8)); }

QString caption(const std::string& utf8) {
  QString text = shown(utf8);
  // Done after filtering, so the filter sees the real text; "A & B" becomes "A && B", which a
  // button draws as "A & B".
  text.replace('&', "&&");
  return text;
}

QString character(const Global& global, const std::string& name_or_path) {
  return shown(global.characters().registry().shown_name(name_or_path));
}

std::optional<QColor> checked_color(const std::string& hex) {
  // Both length and digits are checked, so short forms and colour names give nothing.
  if (hex.size() != 6) return std::nullopt;
  for (const char c : hex)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return std::nullopt;
  return QColor(QString::fromLatin1("#") +
                QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

std::optional<QColor> remote_name_color(store::SteamLobby& lobby, const Global& global,
                                        std::int64_t steam_id) {
  if (steam_id == lobby.own_id()) {
    if (!global.has_name_color()) return std::nullopt;
    return checked_color(global.name_color_hex());
  }
  if (lobby.LOBBY_ID == 0) return std::nullopt;
  return checked_color(lobby.steam().getLobbyMemberData(lobby.LOBBY_ID, steam_id, "name_color"));
}

}  // namespace app::room_text
