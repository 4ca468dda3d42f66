#!/usr/bin/env bash
# Times ravlin-1.2 against cat, which only copies: the cost of reading the
# input and writing the output is the least a converter can take.
#
#   bench/compare.sh [--rounds N] [--size MB] [--with-1g] [--build DIR] [--collection]
#
# Builds the release configuration, generates screens in a temporary folder
# and, alternating the two commands round by round, prints the ratio of
# their median wall times (ravlin / cat) and the peak resident memory of
# both: for one large file, for a batch of 1,000 small screens (one process
# per file), and for 16 MB and (with --with-1g or RAVLIN_BENCH_1G=1) 1 GB.
# Then ravlin convert on a generated art collection against cp -r of it,
# and its peak memory for that collection and one of 8 times as many
# files (--collection: only that).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/build-release
rounds=5
size_mb=256
with_1g=${RAVLIN_BENCH_1G:-0}
batch_count=1000
batch_bytes=7000 # the mix overshoots a little: about 8 KB a screen
collection_only=0
collection_files=1300 # about 50 MB, sized like real art

while [[ $# -gt 0 ]]; do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --size) size_mb=$2; shift 2 ;;
    --with-1g) with_1g=1; shift ;;
    --build) build=$2; shift 2 ;;
    --collection) collection_only=1; shift ;;
    *) echo "usage: $0 [--rounds N] [--size MB] [--with-1g] [--build DIR] [--collection]" >&2; exit 2 ;;
  esac
done

need_time() {
  [[ -x /usr/bin/time ]] && return
  if [[ $(id -u) -eq 0 ]] && command -v apt-get >/dev/null; then
    apt-get install -y -qq time >/dev/null
  else
    echo "compare.sh needs /usr/bin/time (Debian package: time)" >&2
    exit 1
  fi
}

build_release() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRAVLIN_BENCH=ON -DRAVLIN_TESTS=OFF \
    >/dev/null
  cmake --build "$build" --target ravlin-1.2 ravlin-make-screens -j "$(nproc)" >/dev/null
}

# Free space, in MiB, where the temporary folder lives.
free_mb() { df -Pm "$1" | awk 'NR == 2 { print $4 }'; }

now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$t"; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }

# Peak resident memory in KiB of one command, its output going to $out.
peak_kib() {
  local out=$1
  shift
  /usr/bin/time -f %M -o "$work/rss" "$@" >"$out"
  cat "$work/rss"
}

# ravlin renames its input to the backup name: each run gets a fresh link.
prepare_one() { rm -f BIG.Bak BIG.Bbs BIG.GBS copy.out; ln "$1" BIG.GBS; }

convert_checked() {
  prepare_one "$1"
  local console
  console=$("$ravlin" BIG.GBS) || { echo "ravlin-1.2 failed on $1: $console" >&2; exit 1; }
  [[ -s BIG.Bbs ]] || { echo "ravlin-1.2 wrote nothing for $1" >&2; exit 1; }
}

time_large() {
  local source=$1 label=$2 r start ravlin_us=() cat_us=()
  convert_checked "$source"
  for ((r = 0; r < rounds; ++r)); do
    for order in $((r % 2)) $((1 - r % 2)); do
      prepare_one "$source"
      start=$(now_us)
      if [[ $order -eq 0 ]]; then
        "$ravlin" BIG.GBS >/dev/null
        ravlin_us+=($(($(now_us) - start)))
      else
        cat "$source" >copy.out
        cat_us+=($(($(now_us) - start)))
      fi
    done
  done
  local a b
  a=$(median "${ravlin_us[@]}")
  b=$(median "${cat_us[@]}")
  echo "$label: wall ravlin/cat $(ratio "$a" "$b")  (medians $(ms "$a") / $(ms "$b"), $rounds rounds)"
}

report_rss() {
  local source=$1 label=$2 a b
  prepare_one "$source"
  a=$(peak_kib /dev/null "$ravlin" BIG.GBS)
  b=$(peak_kib copy.out cat "$source")
  echo "$label: peak RSS ravlin $a KiB, cat $b KiB, difference $((a - b)) KiB"
}

make_file() { "$build/bench/ravlin-make-screens" "$1" "$2"; }

time_batch() {
  local src=$work/batch/src run=$work/batch/run out=$work/batch/out r start f
  local ravlin_us=() cat_us=()
  mkdir -p "$src" "$run" "$out"
  "$build/bench/ravlin-make-screens" --many "$src" "$batch_count" "$batch_bytes"
  local names=()
  for f in "$src"/*.GBS; do names+=("${f##*/}"); done
  for ((r = 0; r < rounds; ++r)); do
    for order in $((r % 2)) $((1 - r % 2)); do
      rm -f "$run"/* "$out"/*
      if [[ $order -eq 0 ]]; then
        for f in "${names[@]}"; do ln "$src/$f" "$run/$f"; done
        cd "$run"
        start=$(now_us)
        for f in "${names[@]}"; do "$ravlin" "$f" >/dev/null; done
        ravlin_us+=($(($(now_us) - start)))
      else
        cd "$src"
        start=$(now_us)
        for f in "${names[@]}"; do cat "$f" >"$out/$f"; done
        cat_us+=($(($(now_us) - start)))
      fi
    done
  done
  cd "$work"
  local bytes a b
  bytes=$(cat "$src"/*.GBS | wc -c)
  a=$(median "${ravlin_us[@]}")
  b=$(median "${cat_us[@]}")
  echo "batch of $batch_count screens (average $((bytes / batch_count)) bytes):" \
    "wall ravlin/cat $(ratio "$a" "$b")  (medians $(ms "$a") / $(ms "$b"), $rounds rounds)"
}

# ravlin convert -q -o OUT DIR against cp -r DIR OUT2 on a generated
# collection (ravlin-make-collection: art-pack folders, .ANS and .ans, sizes
# like real art), alternating, then the peak memory for it and for a folder
# of 8 times as many files (8 hard-linked copies of the tree).
time_collection() {
  local base=$work/collection r start ravlin_us=() cp_us=()
  local src=$base/art out=$base/out copy=$base/copy
  cmake --build "$build" --target ravlin ravlin-make-collection -j "$(nproc)" >/dev/null
  local front=$build/frontend/ravlin
  mkdir -p "$base"
  local bytes
  bytes=$("$build/bench/ravlin-make-collection" "$src" "$collection_files")
  "$front" convert -q -o "$out" "$src" || { echo "ravlin convert failed on the collection" >&2; exit 1; }
  rm -rf "$out"
  # Each run writes a new folder: removing the last one just before would
  # leave the file system busy freeing it while the next run is timed.
  for ((r = 0; r < rounds; ++r)); do
    for order in $((r % 2)) $((1 - r % 2)); do
      start=$(now_us)
      if [[ $order -eq 0 ]]; then
        "$front" convert -q -o "$out$r" "$src"
        ravlin_us+=($(($(now_us) - start)))
      else
        cp -r "$src" "$copy$r"
        cp_us+=($(($(now_us) - start)))
      fi
    done
  done
  rm -rf "$out"[0-9]* "$copy"[0-9]*
  local a b
  a=$(median "${ravlin_us[@]}")
  b=$(median "${cp_us[@]}")
  echo "collection of $collection_files files ($((bytes / 1000000)) MB):" \
    "wall ravlin convert/cp -r $(ratio "$a" "$b")  (medians $(ms "$a") / $(ms "$b"), $rounds rounds)"

  local one eight k
  one=$(peak_kib /dev/null "$front" convert -q -o "$out" "$src")
  rm -rf "$out"
  mkdir -p "$base/art8"
  for ((k = 0; k < 8; ++k)); do cp -al "$src" "$base/art8/copy$k"; done
  eight=$(peak_kib /dev/null "$front" convert -q -o "$out" "$base/art8")
  echo "collection peak RSS: $collection_files files $one KiB, $((collection_files * 8)) files" \
    "$eight KiB, ratio $(ratio "$eight" "$one")"
  rm -rf "$base"
}

need_time
build_release
ravlin=$build/editions/ravlin-1.2

work=$(mktemp -d "${TMPDIR:-/tmp}/ravlin-compare.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT
cd "$work"

collection_mb=$((100 * rounds + 600))
if [[ $collection_only -eq 1 ]]; then
  if [[ $(free_mb "$work") -lt $collection_mb ]]; then
    echo "compare.sh --collection needs about $collection_mb MiB free in $work" >&2
    exit 1
  fi
  time_collection
  exit 0
fi

needed=$((size_mb * 3 + 64 + collection_mb))
[[ $with_1g -eq 1 ]] && needed=$((needed + 3 * 1024))
if [[ $(free_mb "$work") -lt $needed ]]; then
  echo "compare.sh needs about $needed MiB free in $work" >&2
  exit 1
fi

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
  "kernel $(uname -r)"

make_file big.src $((size_mb * 1024 * 1024))
time_large big.src "large file ($(($(stat -c %s big.src) / 1048576)) MiB)"
report_rss big.src "large file"
rm -f big.src BIG.* copy.out

time_batch
rm -rf "$work/batch"

make_file mid.src $((16 * 1024 * 1024))
convert_checked mid.src
report_rss mid.src "16 MB"
rm -f mid.src BIG.* copy.out

if [[ $with_1g -eq 1 ]]; then
  make_file huge.src $((1024 * 1024 * 1024))
  convert_checked huge.src
  report_rss huge.src "1 GB"
  rm -f huge.src BIG.* copy.out
fi

time_collection
