// What the turn commitment adds to a turn: the lock-in's digest, the reveal on the wire and its
// verification. Together they must stay far below a millisecond.
#include <benchmark/benchmark.h>

#include "net/Commitment.h"
#include "net/Message.h"

namespace {

using engine::Dictionary;
using engine::Variant;

// A record as the panel gives it: a move with a direction, and the turn's further choices.
struct Record {
  Variant action = "Grab";
  Variant data = Dictionary{{"x", 45}, {"y", -30}};
  Variant extra = Dictionary{
      {"DI", Dictionary{{"x", 12}, {"y", -100}}}, {"reverse", false}, {"feint", true}, {"prediction", -1}};
};

void BM_LockIn(benchmark::State& state) {
  const Record r;
  for (auto _ : state) {
    const std::string nonce = net::generate_nonce();
    benchmark::DoNotOptimize(net::compute_commit_hash(1, nonce, r.action, r.data, r.extra));
  }
}
BENCHMARK(BM_LockIn);

void BM_RevealOnTheWireAndVerified(benchmark::State& state) {
  const Record r;
  const std::string nonce = net::generate_nonce();
  const std::string commitment = net::compute_commit_hash(2, nonce, r.action, r.data, r.extra);
  for (auto _ : state) {
    const engine::Bytes packet =
        net::encode_call("send_action_reveal", {2, nonce, r.action, r.data, r.extra});
    const engine::Expected<net::RemoteCall> call = net::decode_call(packet);
    const engine::Array& a = call->args;
    const bool ok = net::compute_commit_hash(2, a[1].as_string(), a[2], a[3], a[4]) == commitment;
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_RevealOnTheWireAndVerified);

}  // namespace
