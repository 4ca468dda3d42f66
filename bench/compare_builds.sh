#!/usr/bin/env bash
# The core's throughput in two builds, side by side: the ravlin-bench of
# build A and that of build B run in turns, the order changing every round.
# Prints, per benchmark, the ratio of B's median throughput to A's (above 1:
# B is faster), with the spread of B's own figures, so that a change to the
# core can be judged by what it gains on the same machine in the same run.
#
#   bench/compare_builds.sh A_BENCH B_BENCH [--rounds N] [--filter REGEX] [--cpu N]
#
# A_BENCH and B_BENCH are ravlin-bench programs, e.g. build-a/bench/ravlin-bench.
# --filter picks benchmarks as --benchmark_filter does (default: all);
# --cpu N pins both to processor N (taskset), which steadies the figures.
set -euo pipefail

usage() {
  echo "usage: $0 A_BENCH B_BENCH [--rounds N] [--filter REGEX] [--cpu N]" >&2
  exit 2
}

[[ $# -ge 2 ]] || usage
a=$1 b=$2
shift 2
rounds=5
filter=.
pin=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --rounds) [[ $# -ge 2 ]] || usage; rounds=$2; shift 2 ;;
    --filter) [[ $# -ge 2 ]] || usage; filter=$2; shift 2 ;;
    --cpu) [[ $# -ge 2 ]] || usage; pin=(taskset -c "$2"); shift 2 ;;
    *) usage ;;
  esac
done
[[ -x $a && -x $b ]] || { echo "$0: $a and $b must be ravlin-bench programs" >&2; exit 2; }

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/../.ci/packages.sh
source "$here/../.ci/packages.sh"
need_command jq jq

work=$(mktemp -d "${TMPDIR:-/tmp}/ravlin-builds.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run BUILD_NAME PROGRAM: appends "name bytes_per_second" lines to BUILD_NAME.
run() {
  "${pin[@]}" "$2" --benchmark_filter="$filter" --benchmark_repetitions=3 \
    --benchmark_format=json --benchmark_out="$work/out.json" --benchmark_out_format=json \
    >/dev/null
  jq -r '.benchmarks[] | select(.run_type == "iteration") | "\(.name) \(.bytes_per_second)"' \
    "$work/out.json" >>"$work/$1"
}

for ((r = 0; r < rounds; ++r)); do
  if ((r % 2 == 0)); then run a "$a"; run b "$b"; else run b "$b"; run a "$a"; fi
done

# median BUILD_NAME NAME
median() {
  awk -v n="$2" '$1 == n { print $2 }' "$work/$1" | sort -g |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

spread() {
  awk -v n="$2" '$1 == n { print $2 }' "$work/$1" | sort -g |
    awk '{ v[NR] = $1 } END { printf "%.2f-%.2f", v[1] / v[int((NR + 1) / 2)], v[NR] / v[int((NR + 1) / 2)] }'
}

printf '%-26s %8s   %s\n' benchmark "B / A" "B's runs / B's median"
awk '{ print $1 }' "$work/a" | sort -u | while read -r name; do
  printf '%-26s %8s   %s\n' "$name" \
    "$(awk -v x="$(median b "$name")" -v y="$(median a "$name")" 'BEGIN { printf "%.3f", x / y }')" \
    "$(spread b "$name")"
done
echo "($rounds rounds of 3 repetitions each)"
