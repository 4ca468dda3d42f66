#include "parallel_converter.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace ravlin {

namespace {

// Thrown by a segment's drain when its output outgrows the buffer.
struct SegmentFull {};

// A segment's output stays in its sink's buffer; the drain only sees it when
// the calling thread flushes it out, or when it overflows.
class SegmentDrain final : public Drain {
 public:
  enum class Mode { refuse, capture, discard };

  void drain(std::span<const std::uint8_t> bytes) override {
    if (mode == Mode::refuse) throw SegmentFull{};
    if (mode == Mode::capture) captured = bytes;
  }

  Mode mode = Mode::refuse;
  std::span<const std::uint8_t> captured;
};

// Length of the read that starts at bytes, as Converter cuts them.
std::size_t read_length(const std::uint8_t* bytes, std::size_t available, std::size_t limit) {
  const std::size_t look = std::min(available, limit);
  const void* lf = std::memchr(bytes, input::line_feed, look);
  return lf == nullptr ? look
                       : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
}

}  // namespace

struct ParallelConverter::Segment {
  enum class State { free, queued, converting, done };
  enum class Outcome { converted, failed };

  Segment(const EditionProfile& profile, std::size_t input_bytes, std::size_t output_bytes)
      : input(std::make_unique_for_overwrite<std::uint8_t[]>(input_bytes)),
        output(drain, output_bytes),
        converter(profile, output) {}

  void convert(std::size_t read_bytes);
  void convert_reads(std::size_t read_bytes);
  // Its output, valid until the sink is written to again; empties the sink.
  std::span<const std::uint8_t> take_output() {
    drain.mode = SegmentDrain::Mode::capture;
    drain.captured = {};
    output.flush();
    return drain.captured;
  }
  void discard_output() {
    drain.mode = SegmentDrain::Mode::discard;
    output.flush();
  }

  // Set by the calling thread before the segment is queued.
  std::unique_ptr<std::uint8_t[]> input;
  std::size_t size = 0;       // bytes filled
  std::size_t length = 0;     // bytes to convert, from the front
  bool last = false;          // the end of the input: its last read may be short
  std::uint8_t guess = 0;     // attribute assumed at its start
  State state = State::free;  // guarded by the converter's mutex

  // Set by the converting thread.
  SegmentDrain drain;
  ByteSink output;
  Converter converter;
  Outcome outcome = Outcome::converted;
  // The reads whose output depends on the guess: input [redo_from, redo_to)
  // gave output [redo_output_from, redo_output_to); redo_reads came before.
  std::size_t redo_from = 0;
  std::size_t redo_to = 0;
  std::size_t redo_output_from = 0;
  std::size_t redo_output_to = 0;
  std::uint64_t redo_reads = 0;
};

void ParallelConverter::Segment::convert(std::size_t read_bytes) {
  drain.mode = SegmentDrain::Mode::refuse;
  outcome = Outcome::converted;
  converter.restart(0, guess);
  redo_from = redo_to = redo_output_from = redo_output_to = 0;
  redo_reads = 0;
  try {
    convert_reads(read_bytes);
  } catch (...) {  // a parse error, a full buffer: the calling thread redoes it all
    outcome = Outcome::failed;
  }
}

// One read at a time, noting where the output starts and stops depending on
// the guessed attribute.
void ParallelConverter::Segment::convert_reads(std::size_t read_bytes) {
  std::size_t at = 0;
  bool more = true;
  while (more && at < length) {
    const std::size_t take = read_length(input.get() + at, length - at, read_bytes);
    const bool used = converter.used_start_attribute();
    const bool replaced = converter.replaced_start_attribute();
    const std::size_t output_before = output.buffered();
    const std::uint64_t reads_before = converter.reads();
    more = converter.feed({input.get() + at, take});
    at += take;
    if (more && last && at == length) converter.finish();  // a short last read waits for it
    if (!used && converter.used_start_attribute()) {
      redo_from = at - take;
      redo_output_from = output_before;
      redo_reads = reads_before;
    }
    if (!replaced && converter.replaced_start_attribute() && converter.used_start_attribute()) {
      redo_to = at;
      redo_output_to = output.buffered();
    }
  }
  if (last && length == 0) converter.finish();
  if (converter.used_start_attribute() && !converter.replaced_start_attribute()) {
    redo_to = at;
    redo_output_to = output.buffered();
  }
}

ParallelConverter::ParallelConverter(const EditionProfile& profile, ByteSink& sink,
                                     const ParallelOptions& options)
    : profile_(profile),
      sink_(sink),
      segment_bytes_(std::max(options.segment_bytes, 2 * (profile.read_limit - 1))),
      carry_(std::make_unique_for_overwrite<std::uint8_t[]>(profile.read_limit)),
      joiner_(profile, sink),
      attribute_(joiner_.attribute()) {
  const std::size_t threads = std::max<std::size_t>(options.threads, 1);
  const std::size_t segments = options.segments != 0 ? options.segments : threads + 2;
  ring_.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    ring_.push_back(std::make_unique<Segment>(profile, segment_bytes_, options.output_bytes));
  }
  threads_.reserve(threads);
  try {
    for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
    if (threads_.empty()) throw;  // fewer threads will do
  }
}

ParallelConverter::~ParallelConverter() {
  stop_threads();
}

void ParallelConverter::stop_threads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ParallelConverter::work() {
  const std::size_t read_bytes = profile_.read_limit - 1;
  for (;;) {
    Segment* segment = nullptr;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
      if (stopping_) return;
      segment = ring_[taken_++ % ring_.size()].get();
      segment->state = Segment::State::converting;
    }
    segment->convert(read_bytes);
    {
      const std::lock_guard lock(mutex_);
      segment->state = Segment::State::done;
    }
    segment_done_.notify_one();
  }
}

ParallelConverter::Segment& ParallelConverter::filling_segment() {
  if (filling_ == nullptr) {
    while (submitted_ - joined_ >= ring_.size()) join_next();
    Segment& segment = *ring_[submitted_ % ring_.size()];
    std::memcpy(segment.input.get(), carry_.get(), carry_size_);
    segment.size = std::exchange(carry_size_, 0);
    filling_ = &segment;
  }
  return *filling_;
}

std::span<std::uint8_t> ParallelConverter::input_space() {
  Segment& segment = filling_segment();
  return {segment.input.get() + segment.size, segment_bytes_ - segment.size};
}

bool ParallelConverter::commit(std::size_t count) {
  if (stopped_) return false;
  Segment& segment = filling_segment();
  segment.size += std::min(count, segment_bytes_ - segment.size);
  if (segment.size == segment_bytes_) cut_and_submit(segment);
  join_ready();
  return !stopped_;
}

bool ParallelConverter::feed(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::span<std::uint8_t> space = input_space();
    const std::size_t take = std::min(space.size(), bytes.size());
    std::memcpy(space.data(), bytes.data(), take);
    if (!commit(take)) return false;
    bytes = bytes.subspan(take);
  }
  return !stopped_;
}

void ParallelConverter::finish() {
  if (stopped_) return;
  Segment& segment = filling_segment();
  segment.length = segment.size;
  segment.last = true;
  submit(segment);
  while (joined_ < submitted_) join_next();
  stopped_ = true;
}

// Cuts a full segment after its last complete read; the rest starts the next.
void ParallelConverter::cut_and_submit(Segment& segment) {
  const std::size_t read_bytes = profile_.read_limit - 1;
  const std::uint8_t* bytes = segment.input.get();
  const void* lf = ::memrchr(bytes, input::line_feed, segment.size);
  const std::size_t line_start =
      lf == nullptr ? 0
                    : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - bytes) + 1;
  // After the last line feed every read is a full one.
  segment.length = line_start + (segment.size - line_start) / read_bytes * read_bytes;
  carry_size_ = segment.size - segment.length;
  std::memcpy(carry_.get(), bytes + segment.length, carry_size_);
  segment.last = false;
  submit(segment);
}

void ParallelConverter::submit(Segment& segment) {
  segment.guess = attribute_;
  {
    const std::lock_guard lock(mutex_);
    segment.state = Segment::State::queued;
    ++submitted_;
  }
  filling_ = nullptr;
  work_ready_.notify_one();
}

bool ParallelConverter::next_is_done() {
  const std::lock_guard lock(mutex_);
  return joined_ < submitted_ && ring_[joined_ % ring_.size()]->state == Segment::State::done;
}

void ParallelConverter::join_ready() {
  while (next_is_done()) join_next();
}

void ParallelConverter::join_next() {
  Segment& segment = *ring_[joined_ % ring_.size()];
  {
    std::unique_lock lock(mutex_);
    segment_done_.wait(lock, [&segment] { return segment.state == Segment::State::done; });
    segment.state = Segment::State::free;
  }
  ++joined_;
  if (stopped_) {
    segment.discard_output();
    return;
  }
  try {
    write_out(segment);
  } catch (...) {
    reads_ = joiner_.reads();  // where the parse error stood
    stopped_ = true;
    segment.discard_output();
    throw;
  }
  segment.discard_output();
  if (ended_) stopped_ = true;
}

void ParallelConverter::write_out(Segment& segment) {
  if (segment.outcome == Segment::Outcome::failed) {
    convert_again(segment, 0, segment.length, 0);
    reads_ = joiner_.reads();
    attribute_ = joiner_.attribute();
    ended_ = joiner_.ended();
    return;
  }
  const Converter& converter = segment.converter;
  const std::span<const std::uint8_t> output = segment.take_output();
  const bool used = converter.used_start_attribute();
  const bool replaced = converter.replaced_start_attribute();
  if (used && segment.guess != attribute_) {
    sink_.write(output.data(), segment.redo_output_from);
    convert_again(segment, segment.redo_from, segment.redo_to, segment.redo_reads);
    sink_.write(output.data() + segment.redo_output_to, output.size() - segment.redo_output_to);
    attribute_ = replaced ? converter.attribute() : joiner_.attribute();
  } else {
    sink_.write(output.data(), output.size());
    if (used || replaced) attribute_ = converter.attribute();
  }
  reads_ += converter.reads();
  ended_ = converter.ended();
}

// Converts input [from, to) of the segment straight into the sink, starting
// from the state the segments before it left.
void ParallelConverter::convert_again(const Segment& segment, std::size_t from, std::size_t to,
                                      std::uint64_t reads_before) {
  joiner_.restart(reads_ + reads_before, attribute_);
  const bool more = joiner_.feed({segment.input.get() + from, to - from});
  if (more && segment.last && to == segment.length) joiner_.finish();
}

}  // namespace ravlin
