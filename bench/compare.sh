#!/usr/bin/env bash
# Runs the programs side by side with commands that do the least the same
# job can take: ravlin-1.2 against cat, which only reads and writes; ravlin
# convert of a collection against cp -r of it; the front-end's drawing
# (--verify, view, render, the gallery) against the same run without it. The input is generated
# art with the figures of real art files (ravlin-make-screens).
#
#   bench/compare.sh [--rounds N] [--size MiB] [--skip-1g] [--build DIR] [--only SECTION]
#
# SECTION is a section's name with its arguments, as the list at the end
# gives it: --only collection, --only "peak_memory 16".
#
# Builds the release configuration into DIR (default build-release), works
# in a temporary folder that it removes at the end, and prints one line a
# section: the ratio ravlin / cat of the median wall times (hyperfine, the
# two commands taking turns at going first, one run of each a round) or of
# the peak resident memory (/usr/bin/time), with the target beside it.
#
# A section is a function that prints its line (section_... below); the
# sections run are listed at the end of this file, one line each.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
build=$root/build-release
rounds=7
size_mib=256
skip_1g=0
only=""

usage() {
  echo "usage: $0 [--rounds N] [--size MiB] [--skip-1g] [--build DIR] [--only SECTION]" >&2
  exit 2
}

while [[ $# -gt 0 ]]; do
  case $1 in
    --rounds) [[ $# -ge 2 ]] || usage; rounds=$2; shift 2 ;;
    --size) [[ $# -ge 2 ]] || usage; size_mib=$2; shift 2 ;;
    --skip-1g) skip_1g=1; shift ;;
    --build) [[ $# -ge 2 ]] || usage; build=$2; shift 2 ;;
    --only) [[ $# -ge 2 ]] || usage; only=$2; shift 2 ;;
    *) usage ;;
  esac
done

# --- tools -------------------------------------------------------------------

need_tools() {
  # shellcheck source=SCRIPTDIR/../.ci/packages.sh
  source "$root/.ci/packages.sh"
  need_command hyperfine hyperfine
  [[ -x /usr/bin/time ]] || need_packages time
}

# What the sections run.
build_targets=(ravlin-1.2 ravlin ravlin-make-screens)

build_release() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DRAVLIN_BENCH=ON -DRAVLIN_TESTS=OFF \
    >/dev/null
  cmake --build "$build" --target "${build_targets[@]}" -j "$(nproc)" >/dev/null
  ravlin=$build/editions/ravlin-1.2
  front_end=$build/frontend/ravlin
  make_screens=$build/bench/ravlin-make-screens
}

describe_machine() {
  echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
    "kernel $(uname -r), $(df -PT "$work" | awk 'NR == 2 { print $2 }') in $work," \
    "$(cat --version | head -1)"
}

# --- measuring ---------------------------------------------------------------

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }

# time_pair LABEL TARGET RAVLIN_PREPARE RAVLIN_COMMAND CAT_PREPARE CAT_COMMAND [OTHER]
# Each command is a script run with bash after its prepare script, one run
# of each per round, the order changing every round. Prints the ratio of the
# medians of ravlin's and cat's (OTHER's) wall times; an empty TARGET is none.
time_pair() {
  local label=$1 target=$2 r
  local -a ravlin_s=() cat_s=() order
  for ((r = 0; r < rounds; ++r)); do
    if ((r % 2 == 0)); then order=(3 4 5 6); else order=(5 6 3 4); fi
    hyperfine -N --runs 1 --style none --output=pipe --export-csv "$work/round.csv" \
      --prepare "bash ${!order[0]}" --prepare "bash ${!order[2]}" \
      "bash ${!order[1]}" "bash ${!order[3]}" >/dev/null
    # Columns: command, mean, stddev, median, ...; the rows in the order run.
    local first second
    first=$(awk -F, 'NR == 2 { print $4 }' "$work/round.csv")
    second=$(awk -F, 'NR == 3 { print $4 }' "$work/round.csv")
    if ((r % 2 == 0)); then
      ravlin_s+=("$first") cat_s+=("$second")
    else
      cat_s+=("$first") ravlin_s+=("$second")
    fi
  done
  local a b
  a=$(median "${ravlin_s[@]}")
  b=$(median "${cat_s[@]}")
  echo "$label: wall ravlin/${7:-cat} $(ratio "$a" "$b")${target:+, target at most $target}" \
    "(medians $(ms "$a") / $(ms "$b"), $rounds rounds)"
}

# peak_kib OUT COMMAND...: peak resident memory, in KiB, of one run of the
# command, its standard output going to OUT.
peak_kib() {
  local out=$1
  shift
  /usr/bin/time -f %M -o "$work/peak" "$@" >"$out"
  cat "$work/peak"
}

# A script in the work folder, for hyperfine to run with bash.
script() {
  local name=$work/$1.sh
  shift
  printf '%s\n' "set -e" "$@" >"$name"
  echo "$name"
}

# ravlin moves its input to the backup name: every run starts from a fresh
# link to the generated file.
fresh_link() { echo "rm -f '$work/BIG.Bak' '$work/BIG.Bbs' '$work/BIG.GBS'; ln '$1' '$work/BIG.GBS'"; }

# Converts the generated file once, checking that it converts to the end.
convert_checked() {
  local source=$1 console
  eval "$(fresh_link "$source")"
  console=$(cd "$work" && "$ravlin" BIG.GBS) || {
    echo "ravlin-1.2 failed on $source: $console" >&2
    exit 1
  }
  [[ -s $work/BIG.Bbs ]] || { echo "ravlin-1.2 wrote nothing for $source" >&2; exit 1; }
}

make_file() { "$make_screens" "$1" "$2"; }

# --- sections ----------------------------------------------------------------

# 1,000 screens of about 8 KB, one process a file, against cat once a file.
section_batch() {
  local src=$work/batch/src run=$work/batch/run out=$work/batch/out
  mkdir -p "$src" "$run" "$out"
  "$make_screens" --many "$src" 1000 8000
  (cd "$run" && ln "$src"/* . && for f in *.GBS; do "$ravlin" "$f" >/dev/null; done)
  [[ $(find "$run" -name '*.Bbs' -size +0 | wc -l) -eq 1000 ]] ||
    { echo "the batch did not convert whole" >&2; exit 1; }
  local bytes
  bytes=$(cat "$src"/* | wc -c)
  time_pair "batch of 1000 screens (average $((bytes / 1000)) bytes), one process a file" 1.0 \
    "$(script batch-ravlin-prepare "rm -f '$run'/*" "ln '$src'/* '$run'/")" \
    "$(script batch-ravlin "cd '$run'" "for f in *.GBS; do '$ravlin' \"\$f\" >/dev/null; done")" \
    "$(script batch-cat-prepare "rm -f '$out'/*")" \
    "$(script batch-cat "cd '$src'" "for f in *.GBS; do cat \"\$f\" >'$out'/\"\$f\"; done")"
  rm -rf "$work/batch"
}

# One large file of art, converted on one thread.
section_large_file() {
  local source=$work/large.src
  make_file "$source" $((size_mib * 1024 * 1024))
  convert_checked "$source"
  time_pair "large file ($size_mib MiB)" 4 \
    "$(script large-ravlin-prepare "$(fresh_link "$source")")" \
    "$(script large-ravlin "cd '$work'" "'$ravlin' BIG.GBS >/dev/null")" \
    "$(script large-cat-prepare "rm -f '$work/copy.out'")" \
    "$(script large-cat "cat '$source' >'$work/copy.out'")"
  rm -f "$source" "$work"/BIG.* "$work/copy.out"
}

# section_peak_memory MiB: peak resident memory converting a file of that size.
section_peak_memory() {
  local mib=$1 source=$work/memory.src a b
  make_file "$source" $((mib * 1024 * 1024))
  convert_checked "$source"
  eval "$(fresh_link "$source")"
  a=$(cd "$work" && peak_kib /dev/null "$ravlin" BIG.GBS)
  b=$(peak_kib "$work/copy.out" cat "$source")
  echo "$mib MiB: peak RSS ravlin minus cat $((a - b)) KiB, target at most +1024 KiB" \
    "(ravlin $a KiB, cat $b KiB)"
  rm -f "$source" "$work"/BIG.* "$work/copy.out"
}

# A generated art collection (art-pack folders, .ans and .ANS, sizes like
# real art: 1,300 files, about 50 MB), made once for the sections below.
collection=""
ensure_collection() {
  [[ -n $collection ]] && return
  collection=$work/collection/art
  mkdir -p "$work/collection/trash"
  "$make_screens" --collection "$collection" 1300
  "$front_end" convert -q -n "$collection" ||
    { echo "ravlin convert failed on the collection" >&2; exit 1; }
  collection_mb=$(find "$collection" -type f -printf '%s\n' | awk '{ n += $1 } END { print int(n / 1000000) }')
}

# A script that runs command into a fresh folder out: the last run's folder
# is moved aside first, not removed, so that freeing it is not timed.
fresh_folder_run() {
  local name=$1 out=$2 command=$3
  script "$name-prepare" "d='$work/collection/trash'/\$(date +%s%N)" \
    "[ ! -e '$out' ] || { mkdir -p \"\$d\"; mv '$out' \"\$d\"/; }" >/dev/null
  script "$name" "$command"
}

# time_collection LABEL TARGET OPTIONS VERSUS_LABEL VERSUS_COMMAND: ravlin
# convert -q OPTIONS -o OUT on the collection against another command that
# writes OUT2.
time_collection() {
  local label=$1 target=$2 options=$3 versus=$4 versus_command=$5
  local out=$work/collection/out copy=$work/collection/copy
  time_pair "$label" "$target" \
    "$work/collection-ravlin-prepare.sh" \
    "$(fresh_folder_run collection-ravlin "$out" "'$front_end' convert -q $options -o '$out' '$collection'")" \
    "$work/collection-other-prepare.sh" \
    "$(fresh_folder_run collection-other "$copy" "${versus_command//OUT2/$copy}")" "$versus"
  rm -rf "$out" "$copy" "$work/collection/trash"
  mkdir -p "$work/collection/trash"
}

# ravlin convert -q -o OUT DIR against cp -r DIR OUT2, on one thread and on
# all of them, then its peak memory for the collection and for one of 8 times
# as many files (eight hard-linked copies of the tree).
section_collection() {
  ensure_collection
  time_collection "collection of 1300 files ($collection_mb MB), ravlin convert -q -e 1.2 -j 1 -o" 2 \
    "-e 1.2 -j 1" "cp -r" "cp -r '$collection' OUT2"
  time_collection "collection of 1300 files ($collection_mb MB), ravlin convert -q -e 1.2 -o" 0.8 \
    "-e 1.2" "cp -r" "cp -r '$collection' OUT2"
  local out=$work/collection/out one eight k
  one=$(peak_kib /dev/null "$front_end" convert -q -o "$out" "$collection")
  rm -rf "$out"
  mkdir -p "$work/collection/art8"
  for ((k = 0; k < 8; ++k)); do cp -al "$collection" "$work/collection/art8/copy$k"; done
  eight=$(peak_kib /dev/null "$front_end" convert -q -o "$out" "$work/collection/art8")
  echo "collection: peak RSS for 8 times the files $(ratio "$eight" "$one") times that for" \
    "1300, target at most 1.5 ($eight KiB against $one KiB)"
  rm -rf "$out" "$work/collection/art8"
}

# The same with --lenient, against cp -r.
section_collection_lenient() {
  ensure_collection
  time_collection "collection, ravlin convert -q -e 1.2 --lenient -j 1 -o" 2 \
    "-e 1.2 --lenient -j 1" "cp -r" "cp -r '$collection' OUT2"
  time_collection "collection, ravlin convert -q -e 1.2 --lenient -o" 0.8 "-e 1.2 --lenient" \
    "cp -r" "cp -r '$collection' OUT2"
}

# The faithful rules (the default), against cp -r; and on a real-art
# collection, which holds what the editions stop on.
section_collection_faithful() {
  ensure_collection
  time_collection "collection, ravlin convert -q -j 1 -o (faithful rules)" 2 "-j 1" \
    "cp -r" "cp -r '$collection' OUT2"
  time_collection "collection, ravlin convert -q -o (faithful rules)" 0.8 "" \
    "cp -r" "cp -r '$collection' OUT2"
}

# The faithful BBS bytes against the input's: the art mix of each edition in
# one file, and a collection of real-art files.
section_faithful_size() {
  local art=$work/faithful-art.ans art11=$work/faithful-art11.ans real=$work/real-art
  "$make_screens" "$art" $((64 << 20))
  "$make_screens" --1.1 "$art11" $((64 << 20))
  "$make_screens" --real-art --collection "$real" 1300
  local file in out
  for file in "$art" "$art11"; do
    "$front_end" convert - <"$file" >"$work/faithful.Bbs"
    in=$(stat -c %s "$file")
    out=$(stat -c %s "$work/faithful.Bbs")
    echo "faithful size: $(basename "$file"): $(ratio "$out" "$in") times the input, target at most 0.6"
  done
  "$front_end" convert -q -o "$work/real-out" "$real" || true
  in=$(find "$real" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
  out=$(find "$work/real-out" -type f -printf '%s\n' | awk '{ n += $1 } END { print n }')
  echo "faithful size: real-art collection of 1300 files: $(ratio "$out" "$in") times the input"
  rm -rf "$art" "$art11" "$real" "$work/real-out" "$work/faithful.Bbs"
}

# --verify against the same conversion without it.
section_verify() {
  ensure_collection
  time_collection "collection, ravlin convert -q -e 1.2 --verify -o" 3.0 "-e 1.2 --verify" \
    "convert" "'$front_end' convert -q -e 1.2 -o OUT2 '$collection'"
}

# ravlin view of a BBS file of about 100 KB, one art screen, against ravlin
# convert of its ANSI original: the same start, reading and writing without
# the drawing. Each script runs its command 50 times, so that one round takes
# long enough to time.
section_view() {
  local folder=$work/view runs=50
  mkdir -p "$folder"
  "$make_screens" --many "$folder" 1 80000
  local ansi=$folder/S0000.GBS bbs=$folder/S0000.Bbs
  "$front_end" convert -q "$ansi" || { echo "ravlin convert failed on $ansi" >&2; exit 1; }
  "$front_end" view "$bbs" >/dev/null || { echo "ravlin view failed on $bbs" >&2; exit 1; }
  time_pair "view of a $(($(wc -c <"$bbs") / 1000)) KB BBS file against convert of its original" \
    "" \
    "$(script view-ravlin-prepare true)" \
    "$(script view-ravlin "for i in \$(seq $runs); do '$front_end' view '$bbs' >/dev/null; done")" \
    "$(script view-convert-prepare true)" \
    "$(script view-convert \
      "for i in \$(seq $runs); do '$front_end' convert -q - <'$ansi' >/dev/null; done")" \
    "convert"
  rm -rf "$folder"
}

# ravlin render -o OUT of the collection's originals, on every core, against
# ravlin convert -q -o OUT2 of it; then its peak memory for the collection
# and for eight times the files.
section_render() {
  ensure_collection
  local out=$work/collection/out copy=$work/collection/copy
  "$front_end" render -o "$out" "$collection" || { echo "ravlin render failed" >&2; exit 1; }
  rm -rf "$out"
  time_pair "collection, ravlin render -o against ravlin convert -q -o" 3.0 \
    "$work/collection-ravlin-prepare.sh" \
    "$(fresh_folder_run collection-ravlin "$out" "'$front_end' render -o '$out' '$collection'")" \
    "$work/collection-other-prepare.sh" \
    "$(fresh_folder_run collection-other "$copy" "'$front_end' convert -q -o '$copy' '$collection'")" \
    "convert"
  rm -rf "$out" "$copy" "$work/collection/trash"
  mkdir -p "$work/collection/trash"
  local one eight k
  one=$(peak_kib /dev/null "$front_end" render -o "$out" "$collection")
  rm -rf "$out"
  mkdir -p "$work/collection/art8"
  for ((k = 0; k < 8; ++k)); do cp -al "$collection" "$work/collection/art8/copy$k"; done
  eight=$(peak_kib /dev/null "$front_end" render -o "$out" "$work/collection/art8")
  echo "render: peak RSS for 8 times the files $(ratio "$eight" "$one") times that for" \
    "1300, target at most 1.5 ($eight KiB against $one KiB)"
  rm -rf "$out" "$work/collection/art8"
}

# --verify --gallery against --verify alone, by the rules given (the
# default, faithful ones when none): the gallery's pictures are written for
# the files that differ, so the lenient rules of -e 1.2 show nearly all.
section_gallery() {
  ensure_collection
  local rules=${1:-} gallery=$work/collection/gallery
  time_collection "collection, ravlin convert -q ${rules:+$rules }--verify --gallery -o against --verify -o" 2.0 \
    "$rules --verify --gallery '$gallery'" \
    "verify" "'$front_end' convert -q $rules --verify -o OUT2 '$collection'"
  local shown rule_args=()
  read -ra rule_args <<<"$rules"
  "$front_end" convert -q "${rule_args[@]}" --verify --gallery "$gallery" -n "$collection"
  shown=$(find "$gallery" -name '*.original.png' | wc -l)
  echo "gallery: $shown of 1300 files differ and are shown"
  rm -rf "$gallery"
}

section_gallery_lenient() { section_gallery "-e 1.2"; }

# --- run ---------------------------------------------------------------------

need_tools
build_release
work=$(mktemp -d "${TMPDIR:-/tmp}/ravlin-compare.XXXXXX")
trap 'cd /; rm -rf "$work"' EXIT

needed=$((size_mib * 3 + 64 + 1200))
[[ $skip_1g -eq 1 ]] || needed=$((needed + 3 * 1024))
if [[ $(df -Pm "$work" | awk 'NR == 2 { print $4 }') -lt $needed ]]; then
  echo "compare.sh needs about $needed MiB free in $work" >&2
  exit 1
fi

describe_machine
if [[ -n $only ]]; then
  # A section and its arguments, as listed below: --only "peak_memory 16".
  read -ra section <<<"$only"
  "section_${section[0]}" "${section[@]:1}"
  exit 0
fi
section_batch
section_large_file
section_peak_memory 16
[[ $skip_1g -eq 1 ]] || section_peak_memory 1024
section_collection
section_collection_lenient
section_collection_faithful
section_faithful_size
section_verify
section_view
section_render
section_gallery
section_gallery_lenient
