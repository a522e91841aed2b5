#!/usr/bin/env bash
# The relay's load runs side by side with a minimal Node relay, in one run, with the same load client
# (bench_relay_load). Installs the Node relay's packages into bench/node-relay/node_modules first.
#
#   bench/relay-vs-node.sh [BUILD_DIR] [FILTER]
#     BUILD_DIR  a release build (default build/release)
#     FILTER     the load runs (default: the 40,000 calls a second and the saturation runs)
#   RELAY_BEFORE=/path/to/stillframe-relay  also runs an older build of the relay, for before/after.
#   SERVER_CPUS=0 LOAD_CPUS=1,2   the cores the server and the load are kept to (one for the server,
#   two for the load by default: three in all on a shared machine). The saturation with several
#   server threads needs more load: SERVER_CPUS=8,9 LOAD_CPUS=11,12,13,14 LOAD_THREADS=4.
# Each line shows the load's own CPU (load_cpu, in cores, of load_limit it may use). A saturation run
# (no interval between turns) whose load was itself at its limit prints no figure: it would measure
# the load, not the server.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/release}"
filter="${2:-BM_RelayLoad/(10000/5000|2000/1000/10/0|6000/3000/10/0)}"
server_cpus="${SERVER_CPUS:-0}"
load_cpus="${LOAD_CPUS:-1,2}"
load="$build/bench/bench_relay_load"
[ -x "$load" ] || { echo "no $load: build the release preset's bench_relay_load first" >&2; exit 2; }

if [ ! -d "$here/node-relay/node_modules/ws" ]; then
  (cd "$here/node-relay" && npm install --no-audit --no-fund --silent)
fi

run() {
  local label="$1"
  shift
  echo "== $label"
  env RELAY_SERVER_CPUS="$server_cpus" RELAY_LOAD_THREADS="${LOAD_THREADS:-2}" "$@" \
    taskset -c "$load_cpus" "$load" --benchmark_filter="$filter" 2>&1 |
    grep -E '^BM_' | sed -E 's/ +/ /g' | refuse_saturated_load
}

refuse_saturated_load() {
  awk '{
    name = $1; load = ""; limit = ""; saturated = 0
    for (i = 2; i <= NF; i++) {
      if ($i ~ /^load_cpu=/) load = substr($i, 10)
      else if ($i ~ /^load_limit=/) limit = substr($i, 12)
      else if ($i ~ /^load_saturated=/) saturated = substr($i, 16) + 0
    }
    if (name ~ /\/0(\/|$)/ && (load == "" || saturated)) {
      print name " refused: the load generator was at its limit (load CPU " (load == "" ? "unknown" : load) \
            " of " (limit == "" ? "?" : limit) " cores); no saturation figure"
    } else {
      print "load CPU " load " of " limit " cores: " $0
    }
  }'
}

run "stillframe-relay" RELAY_SERVER=
if [ -n "${RELAY_BEFORE:-}" ]; then
  run "stillframe-relay (before)" RELAY_SERVER="$RELAY_BEFORE"
fi
run "node ws relay" RELAY_SERVER="node $here/node-relay/relay.js"
