#pragma once
// What a mod's hooks of simulated objects must leave as they found it: no copy or rewind of the match
// brings a mod's own Lua state back, so a hook that changes it would make a match, its replay and its
// ghost previews disagree.
//
// Sealing walks everything reachable from the registry once and plans the parts a script can still
// change in place: tables other than the frozen ones (whose writes are refused at the write) and the
// registry itself (the host's bindings that write it refuse in such hooks), Lua functions with
// upvalues and the iterators that keep their position in upvalues. Every object reached
// is pinned in the plan, so an address seen at the seal belongs to that object until the next seal
// and an object put in its place is always told apart. After a hook only the planned parts are hashed:
// what a hook makes new can only last by being stored in one of them.

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Expected.h"

struct lua_State;

namespace mods {

class LuaSealedState {
 public:
  using CFunction = int (*)(lua_State*);
  // `frozen`: the tables whose writes are guarded (walked through, never planned); `host_tables`:
  // registry fields naming the host's own tables, which no script reaches (neither walked nor planned);
  // `moving`: the host's C functions whose closures change their own upvalues (iterators).
  LuaSealedState(const std::unordered_set<const void*>& frozen, std::vector<std::string> host_tables,
                 std::vector<CFunction> moving)
      : frozen_(frozen), host_tables_(std::move(host_tables)), moving_(std::move(moving)) {}

  // Takes the state as it stands now. Fails when the plan does not fit in the state's memory; the state
  // then counts as changed until a later seal succeeds.
  engine::Expected<void> seal(lua_State* L);
  bool sealed() const { return sealed_; }
  // The planned parts differ from the seal (or the last seal failed).
  bool changed() const;
  // Why the last seal failed, or empty.
  const std::string& failure() const { return failure_; }

 private:
  static int build(lua_State* L);
  std::uint64_t digest() const;

  const std::unordered_set<const void*>& frozen_;
  std::vector<std::string> host_tables_;
  std::vector<CFunction> moving_;
  bool sealed_ = false;
  bool failed_ = false;
  std::string failure_;
  int plan_ref_ = -2;  // LUA_NOREF: the array of every object reached, in the registry
  std::vector<int> planned_;  // positions in that array of the parts hashed after a hook
  std::vector<int> empty_faces_;  // and of the frozen tables' faces, which must stay empty
  lua_State* parts_ = nullptr;    // a thread of the array whose stack holds the faces, then the parts
  std::uint64_t digest_ = 0;
  std::unordered_set<const void*> seen_;  // the walk's, kept for its buckets
};

}  // namespace mods
