#pragma once
// The mod lists a store challenge carries: the challenger sends its server-side packages, its character
// packages and its package names after its account; the challenged side refuses a challenge whose
// server-side packages differ (saying which) before it shows anything, and answers the others with its
// own character packages. Everything read from the challenge is bounded and type-checked.

#include <optional>
#include <string>

#include "engine/Variant.h"

namespace store {
struct LobbyHooks;
}

namespace net {
class Network;
}

namespace net::chars {

// [normal_mods, char_mods, hash_to_folder] of a registration record; empty for a version text.
engine::Array challenge_lists(const engine::Variant& own_record);
// The challenge [account, normal_mods, char_mods, hash_to_folder] against the own record: the differing
// server-side mods ("" when they agree), or none when the challenge's lists cannot be read.
std::optional<std::string> challenge_mods_differ(const engine::Array& challenge, const engine::Variant& own_record);
// The store lobby's challenge hooks over the session: its version record, and steam_oppChars.
void bind_challenge_lists(store::LobbyHooks& hooks, Network& network);

}  // namespace net::chars
