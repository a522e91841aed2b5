/*
 * Turns the session's version record into the lists a store challenge carries, and judges an
 * incoming challenge against that same record. The lobby hooks read network.version at each call,
 * so a record replaced later is picked up. They hold the Network by reference, so it must outlive
 * them.
 */
#include "net/chars/StoreChallengeLists.h"

#include "net/ModCheck.h"
#include "net/Network.h"
#include "net/chars/ModLists.h"
#include "store/lobby/SteamLobby.h"

namespace net::chars {

engine::Array challenge_lists(const engine::Variant& own_record) {
  if (!own_record.is_dictionary()) return {};
  const engine::Dictionary& record = own_record.as_dictionary();
  const engine::Variant normal = record.get("normal_mods", engine::Array());
  const engine::Variant chars = record.get("char_mods", engine::Array());
  const engine::Variant folders = record.get("hash_to_folder", engine::Dictionary());
  return engine::Array{normal, chars, folders};
}

std::optional<std::string> challenge_mods_differ(const engine::Array& challenge, const engine::Variant& own_record) {
  if (challenge.size() != 4) return std::nullopt;
  // The character list is only checked for being readable; it takes no part in the comparison.
  if (!read_package_list(challenge[2])) return std::nullopt;
  // A plain version text is wrapped in a dictionary so that both forms go through
  // read_mod_payload().
  const engine::Expected<ModPayload> mine =
      own_record.is_dictionary() ? read_mod_payload(own_record)
                                 : read_mod_payload(engine::Dictionary{{"version", own_record}});
  if (!mine) return std::nullopt;
  // The challenger's lists, read by the same bounds as a registration.
  const engine::Expected<ModPayload> theirs = read_mod_payload(engine::Dictionary{
      {"version", mine->version}, {"normal_mods", challenge[1]}, {"hash_to_folder", challenge[3]}});
  // The challenger's payload borrows our own version, so the version cannot make the two differ.
  if (!theirs) return std::nullopt;
  if (_compare_checksum(*mine, *theirs)) return std::string();
  return update_diffList(*mine, *theirs);
}

void bind_challenge_lists(store::LobbyHooks& hooks, Network& network) {
  hooks.challenge_mods = [&network] { return challenge_lists(network.version); };
  hooks.own_char_mods = [&network] {
    const engine::Array lists = challenge_lists(network.version);
    return lists.empty() ? engine::Array() : lists[1].as_array();
  };
  hooks.challenge_mods_differ = [&network](const engine::Array& challenge) {
    return challenge_mods_differ(challenge, network.version);
  };
  hooks.set_opponent_chars = [&network](const engine::Variant& list) {
    // An unreadable list leaves steam_oppChars as it was.
    if (engine::Expected<std::vector<std::string>> read = read_package_list(list)) network.steam_oppChars = *read;
  };
}

}  // namespace net::chars
