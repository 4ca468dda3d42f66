#include "converter/dropped_sequences.hpp"

#include <algorithm>

#include "converter/readable_sequence.hpp"

namespace ravlin::converter {

namespace {

// Kinds kept apart; sequences of any further kind are counted together, so
// that no input can make the tally grow without bound.
constexpr std::size_t most_kinds = 256;
// Bytes of a sequence kept as its kind's sample.
constexpr std::size_t sample_bytes = 48;
constexpr std::string_view other_kinds = "other sequences";

constexpr bool is_digit(std::uint8_t b) {
  return b >= '0' && b <= '9';
}

// The bytes that tell kinds apart: all but the digits, as text.
std::string shape_of(std::span<const std::uint8_t> sequence) {
  std::string shape;
  for (const std::uint8_t b : sequence.first(std::min(sequence.size(), sample_bytes))) {
    if (!is_digit(b)) shape += static_cast<char>(b);
  }
  return shape;
}

std::string readable(std::string_view bytes) {
  return readable_sequence({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace

void DroppedTally::record(std::span<const std::uint8_t> sequence, DropReason reason) {
  ++total_;
  std::string shape = shape_of(sequence);
  std::string key = static_cast<char>('0' + static_cast<int>(reason)) + shape;
  auto found = by_key_.find(key);
  const bool other = found == by_key_.end() && kinds_.size() >= most_kinds;
  if (other) {
    key = other_kinds;
    found = by_key_.find(key);
  }
  if (found == by_key_.end()) {
    const auto kept = sequence.first(std::min(sequence.size(), sample_bytes));
    kinds_.push_back({.reason = reason,
                      .shape = std::move(shape),
                      .sample = std::string(kept.begin(), kept.end()),
                      .other = other});
    found = by_key_.emplace(std::move(key), kinds_.size() - 1).first;
  }
  Kind& kind = kinds_[found->second];
  const auto same_byte = [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); };
  if (!kind.varied && !std::equal(sequence.begin(), sequence.end(), kind.sample.begin(),
                                  kind.sample.end(), same_byte)) {
    kind.varied = true;
  }
  ++kind.count;
}

std::string DroppedTally::describe(const Kind& kind) {
  if (kind.other) return std::string(other_kinds);
  std::string text;
  std::string_view body = kind.varied ? kind.shape : kind.sample;
  // What ended the sequence is named on its own.
  std::string_view last;
  if (kind.reason == DropReason::ended_early && !body.empty()) {
    last = body.substr(body.size() - 1);
    body.remove_suffix(1);
  }
  if (kind.varied) {
    // "ESC [ ? ... h": the marker, an ellipsis for the numbers, the rest.
    std::string_view head = body.substr(0, std::min<std::size_t>(body.size(), 2));
    std::string_view tail = body.substr(head.size());
    std::size_t marker = 0;
    while (marker < tail.size() && tail[marker] >= 0x3C && tail[marker] <= 0x3F) ++marker;
    text = readable(head);
    if (marker > 0) text += ' ' + readable(tail.substr(0, marker));
    text += " \u2026";
    tail.remove_prefix(marker);
    // Separators belong to the numbers the ellipsis stands for.
    std::string rest;
    for (const char c : tail) {
      if (c != ';') rest += c;
    }
    if (!rest.empty()) text += ' ' + readable(rest);
  } else {
    text = readable(body);
  }
  if (kind.reason == DropReason::ended_early) text += " ended by " + readable(last);
  if (kind.reason == DropReason::cut_off) text += " cut off by the end of the input";
  return text;
}

std::vector<DroppedSequences> DroppedTally::kinds() const {
  std::vector<DroppedSequences> list;
  list.reserve(kinds_.size());
  for (const Kind& kind : kinds_) list.push_back({describe(kind), kind.count});
  return list;
}

}  // namespace ravlin::converter
