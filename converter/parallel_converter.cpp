#include "parallel_converter.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <system_error>
#include <utility>

namespace ravlin {

namespace {

// Thrown by a segment's drain when its output outgrows the buffer.
struct SegmentFull {};

// A segment's output stays in its sink's buffer; the drain only sees it when
// the writing thread takes it, or when it overflows.
class SegmentDrain final : public Drain {
 public:
  enum class Mode { refuse, capture, discard };

  void drain(std::span<const std::uint8_t> bytes) override {
    if (mode == Mode::refuse) throw SegmentFull{};
    if (mode == Mode::capture) captured = bytes;
  }
  // What sink, whose drain this is, holds: valid until it is written to
  // again. Empties it.
  std::span<const std::uint8_t> take(ByteSink& sink) {
    mode = Mode::capture;
    captured = {};
    sink.flush();
    return captured;
  }

  Mode mode = Mode::refuse;
  std::span<const std::uint8_t> captured;
};

// Bytes the calling thread looks at, at a time, for the last line feed of a
// segment that its thread reads.
constexpr std::size_t probe_bytes = 2048;

// Waking a sleeping thread takes a good part of the time one segment takes
// to convert, so a thread out of work looks again for a little while first.
constexpr int spins_before_sleeping = 4000;

void pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Converts input as the part of a larger input that comes after the given
// number of reads, with the attribute they left; ends_input: nothing follows.
void convert_part(Converter& converter, std::span<const std::uint8_t> input,
                  std::uint64_t reads_before, std::uint8_t attribute, bool ends_input) {
  converter.restart(reads_before, attribute);
  if (converter.feed(input) && ends_input) converter.finish();
}

// Spins until ready() holds or the spins run out.
template <typename Ready>
void spin_until(int spins, Ready ready) {
  for (int spin = 0; spin < spins && !ready(); ++spin) pause();
}

}  // namespace

ParallelOptions options_for(std::size_t processors) {
  // Past about ten threads the writes, one after the other, are what limit.
  constexpr std::size_t most_threads = 10;
  // Memory for the conversion in flight: each thread reads a segment into a
  // buffer of its own, and each segment's output, about as large, waits in
  // the ring until it is written. More segments than threads keep the
  // writes going while a slow segment is still converting.
  constexpr std::size_t memory_in_flight = std::size_t{1344} * 1024;
  constexpr std::size_t segments_per_thread = 3;
  constexpr std::size_t largest_segment = std::size_t{128} * 1024;
  constexpr std::size_t page = 4096;
  ParallelOptions options;
  // With processors to spare the calling thread keeps one and the others
  // spin between segments; with two or three, every thread shares.
  options.spin = processors >= 4;
  options.threads = options.spin ? std::min(processors - 1, most_threads) : processors;
  options.segments = std::max<std::size_t>(segments_per_thread * options.threads, 6);
  options.segment_bytes = std::min(
      largest_segment, memory_in_flight / (options.threads + options.segments) / page * page);
  // Output is mostly a little smaller than its input; a segment that
  // outgrows this is converted again by the writing thread. Over a long
  // run each segment's buffer is used to its end now and then, so this is
  // what the ring keeps in memory.
  options.output_bytes = options.segment_bytes + options.segment_bytes / 4;
  return options;
}

struct ParallelConverter::Segment {
  enum class Outcome { converted, failed, unreadable };

  Segment(const EditionProfile& profile, std::size_t output_bytes)
      : output(drain, output_bytes),
        converter(profile, output),
        redo_input(std::make_unique_for_overwrite<std::uint8_t[]>(redo_input_bytes)),
        redo_output(redo_drain, redo_bytes),
        redo_converter(profile, redo_output) {}

  void convert(InputSource& source, std::span<std::uint8_t> buffer, std::size_t read_bytes);
  std::size_t read_in(InputSource& source, std::span<std::uint8_t> buffer);
  void convert_reads(std::span<const std::uint8_t> input, std::size_t read_bytes);
  void keep_redo_input(std::span<const std::uint8_t> input);
  // Whether converting the redo reads again takes in the end of the input.
  bool redo_ends_input() const { return last && redo_to == length; }
  // Its output, valid until the sink is written to again; empties the sink.
  std::span<const std::uint8_t> take_output() { return drain.take(output); }
  void discard_output() {
    drain.mode = SegmentDrain::Mode::discard;
    output.flush();
    redo_drain.mode = SegmentDrain::Mode::discard;
    redo_output.flush();
  }
  // Converts the redo reads again from the state given, into redo_output.
  // Throws SegmentFull when that output does not fit.
  std::span<const std::uint8_t> convert_again(std::span<const std::uint8_t> input,
                                              std::uint64_t reads_before, std::uint8_t attribute) {
    redo_drain.mode = SegmentDrain::Mode::refuse;
    convert_part(redo_converter, input, reads_before, attribute, redo_ends_input());
    return redo_drain.take(redo_output);
  }

  // Set by the calling thread before the segment is queued: the input from
  // offset on, length bytes, or when last as many as there are.
  std::uint64_t offset = 0;
  std::size_t length = 0;
  bool last = false;       // the end of the input: its last read may be short
  std::uint8_t guess = 0;  // attribute assumed at its start
  bool done = false;       // converted, not yet written; guarded by the converter's mutex

  // Set by the converting thread.
  SegmentDrain drain;
  ByteSink output;
  Converter converter;
  Outcome outcome = Outcome::converted;
  std::exception_ptr read_failure;  // what the source threw, when unreadable
  // The reads whose output depends on the guess: input [redo_from, redo_to)
  // gave output [redo_output_from, redo_output_to); redo_reads came before.
  std::size_t redo_from = 0;
  std::size_t redo_to = 0;
  std::size_t redo_output_from = 0;
  std::size_t redo_output_to = 0;
  std::uint64_t redo_reads = 0;
  // Those reads' input, kept when it is small, as it mostly is; otherwise
  // the writing thread reads it again.
  static constexpr std::size_t redo_input_bytes = 2048;
  std::unique_ptr<std::uint8_t[]> redo_input;
  bool redo_input_kept = false;

  // Set by the writing thread: the reads that depend on the guess, again.
  static constexpr std::size_t redo_bytes = 4096;
  SegmentDrain redo_drain;
  ByteSink redo_output;
  Converter redo_converter;
};

// Reads the segment into buffer, of segment_bytes, and converts it there.
void ParallelConverter::Segment::convert(InputSource& source, std::span<std::uint8_t> buffer,
                                         std::size_t read_bytes) {
  drain.mode = SegmentDrain::Mode::refuse;
  outcome = Outcome::converted;
  read_failure = nullptr;
  redo_from = redo_to = redo_output_from = redo_output_to = 0;
  redo_reads = 0;
  redo_input_kept = false;
  std::span<const std::uint8_t> input;
  try {
    input = buffer.first(read_in(source, buffer));
  } catch (...) {
    outcome = Outcome::unreadable;
    read_failure = std::current_exception();
    return;
  }
  converter.restart(0, guess);
  try {
    convert_reads(input, read_bytes);
  } catch (...) {  // a parse error, a full buffer: the writing thread redoes it all
    outcome = Outcome::failed;
    return;
  }
  keep_redo_input(input);
}

std::size_t ParallelConverter::Segment::read_in(InputSource& source,
                                                std::span<std::uint8_t> buffer) {
  const std::size_t wanted = last ? buffer.size() : length;
  const std::size_t got = source.read_at(offset, buffer.first(wanted));
  if (got < wanted) last = true;  // the input ends sooner than it did when it was cut
  if (last) length = got;
  return length;
}

// One read at a time, noting where the output starts and stops depending on
// the guessed attribute.
void ParallelConverter::Segment::convert_reads(std::span<const std::uint8_t> input,
                                               std::size_t read_bytes) {
  std::size_t at = 0;
  bool more = true;
  while (more && at < input.size()) {
    // The segment holds whole reads, but for a short last one at the end of the input.
    const std::size_t complete = complete_read(input.data() + at, input.size() - at, read_bytes);
    const std::size_t take = complete != 0 ? complete : input.size() - at;
    const bool used = converter.used_start_attribute();
    const bool replaced = converter.replaced_start_attribute();
    const std::size_t output_before = output.buffered();
    const std::uint64_t reads_before = converter.reads();
    // Cut already: converted as it is, not cut again as feed would.
    more = complete != 0 ? converter.convert_read(input.subspan(at, take))
                         : converter.feed(input.subspan(at, take));
    at += take;
    if (more && last && at == input.size()) converter.finish();  // a short last read waits for it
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
  if (last && input.empty()) converter.finish();
  if (converter.used_start_attribute() && !converter.replaced_start_attribute()) {
    redo_to = at;
    redo_output_to = output.buffered();
  }
}

void ParallelConverter::Segment::keep_redo_input(std::span<const std::uint8_t> input) {
  if (!converter.used_start_attribute() || redo_to - redo_from > redo_input_bytes) return;
  std::memcpy(redo_input.get(), input.data() + redo_from, redo_to - redo_from);
  redo_input_kept = true;
}

ParallelConverter::ParallelConverter(const EditionProfile& profile, ByteSink& sink,
                                     const ParallelOptions& options)
    : profile_(profile),
      segment_bytes_(std::max(options.segment_bytes, 2 * (profile.read_limit - 1))),
      spins_(options.spin ? spins_before_sleeping : 0),
      sink_(sink),
      joiner_(profile, sink),
      written_{0, joiner_.attribute(), false, false},
      attribute_(written_.attribute) {
  const std::size_t threads = std::max<std::size_t>(options.threads, 1);
  const std::size_t segments = options.segments != 0 ? options.segments : threads + 2;
  ring_.reserve(segments);
  for (std::size_t i = 0; i < segments; ++i) {
    ring_.push_back(std::make_unique<Segment>(profile, options.output_bytes));
  }
  pieces_.reserve(3 * segments);
  // Allocated here rather than by each thread, which would give every
  // thread an allocator arena of its own to keep in memory.
  buffers_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) {
    buffers_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(segment_bytes_));
  }
  threads_.reserve(threads);
  try {
    for (std::size_t i = 0; i < threads; ++i) {
      threads_.emplace_back([this, buffer = buffers_[i].get()] { work({buffer, segment_bytes_}); });
    }
  } catch (const std::system_error&) {
    if (threads_.empty()) throw;  // fewer threads will do
  }
}

ParallelConverter::~ParallelConverter() {
  {
    const std::lock_guard lock(mutex_);
    stopped_ = true;  // whatever is still converting is not written
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

// A converting thread, reading each segment into buffer.
void ParallelConverter::work(std::span<std::uint8_t> buffer) {
  const std::size_t read_bytes = profile_.read_limit - 1;
  for (;;) {
    Segment* segment = nullptr;
    spinning_.fetch_add(1);
    spin_until(spins_, [this] { return queued_hint_.load(std::memory_order_relaxed) > 0; });
    spinning_.fetch_sub(1);  // before the lock: see submit()
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [this] { return stopping_ || taken_ < submitted_; });
      if (stopping_) return;
      segment = ring_[taken_++ % ring_.size()].get();
      queued_hint_.store(submitted_ - taken_, std::memory_order_relaxed);
    }
    segment->convert(*source_, buffer, read_bytes);
    bool write = false;
    {
      const std::lock_guard lock(mutex_);
      segment->done = true;
      write = !writing_ && next_is_done(0);
      if (write) writing_ = true;
    }
    if (write) write_ready(buffer);
  }
}

// Under mutex_: whether the segment ahead places after the next one to be
// written out is converted.
bool ParallelConverter::next_is_done(std::size_t ahead) const {
  return joined_ + ahead < submitted_ && ahead < ring_.size() &&
         ring_[(joined_ + ahead) % ring_.size()]->done;
}

// Run by one thread at a time, the one that set writing_: writes out the
// converted segments that come next in input order, in as few writes as
// their number allows, then gives up writing_. buffer is that thread's, for
// input read again.
void ParallelConverter::write_ready(std::span<std::uint8_t> buffer) {
  for (;;) {
    std::size_t count = 0;
    bool stopped = false;
    {
      const std::lock_guard lock(mutex_);
      while (next_is_done(count)) ++count;
      stopped = stopped_;
      if (count == 0) {
        writing_ = false;
        break;
      }
    }
    const std::exception_ptr failure = stopped ? nullptr : write_out(count, buffer);
    for (std::size_t i = 0; i < count; ++i) ring_[(joined_ + i) % ring_.size()]->discard_output();
    {
      const std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < count; ++i) ring_[(joined_ + i) % ring_.size()]->done = false;
      joined_ += count;
      joined_hint_.store(joined_, std::memory_order_relaxed);
      if (failure || written_.ended || written_.input_over) stopped_ = true;
      if (failure) failure_ = failure;
      attribute_ = written_.attribute;
      reads_ = written_.reads;
      ended_ = written_.ended;
    }
    progress_.notify_all();
  }
  progress_.notify_all();
}

// Writes out the next count segments, or those up to the end of the input.
// Returns the parse error or failed read that stopped it, if any: nothing
// after that is written.
std::exception_ptr ParallelConverter::write_out(std::size_t count, std::span<std::uint8_t> buffer) {
  std::exception_ptr failure;
  try {
    for (std::size_t i = 0; i < count && !written_.ended && !written_.input_over; ++i) {
      gather(*ring_[(joined_ + i) % ring_.size()], buffer);
    }
    write_gathered();
    return nullptr;
  } catch (const ParseError&) {
    written_.reads = joiner_.reads();
    failure = std::current_exception();
  } catch (...) {  // a failed read
    failure = std::current_exception();
  }
  pieces_.clear();
  return failure;
}

void ParallelConverter::write_gathered() {
  sink_.write_pieces(pieces_);
  pieces_.clear();
}

bool ParallelConverter::convert(InputSource& source) {
  source_ = &source;
  probe_ = std::make_unique_for_overwrite<std::uint8_t[]>(probe_bytes);
  std::exception_ptr stop;
  try {
    cut_all();
  } catch (...) {  // a parse error met already, or a failed read here
    stop = std::current_exception();
  }
  wait_until_written();  // throws a parse error that came before a failed read
  if (stop) std::rethrow_exception(stop);
  return !ended();
}

// Hands the input to the threads segment by segment, until its end or
// until the conversion stopped.
void ParallelConverter::cut_all() {
  for (std::uint64_t offset = 0; !stopped();) {
    const Cut cut = find_cut(offset);
    Segment& segment = free_segment();
    segment.offset = offset;
    segment.length = cut.length;
    segment.last = cut.last;
    submit(segment);
    if (cut.last) return;
    offset += cut.length;
  }
}

// The segment from offset on ends after its last whole read: either the
// read that ends at the last line feed, or a full read after that. Only the
// bytes needed to find that line feed are read here.
ParallelConverter::Cut ParallelConverter::find_cut(std::uint64_t offset) {
  const std::size_t read_bytes = profile_.read_limit - 1;
  const std::uint64_t end = offset + segment_bytes_;
  const std::size_t window = std::min(probe_bytes, segment_bytes_);
  if (source_->read_at(end - window, {probe_.get(), window}) < window) {
    return {0, true};  // the rest of the input: its thread finds out how much there is
  }
  const std::uint64_t line_start = last_line_start(offset, end);
  const auto whole_reads = static_cast<std::size_t>(end - line_start) / read_bytes * read_bytes;
  return {static_cast<std::size_t>(line_start - offset) + whole_reads, false};
}

// Just after the last line feed in [from, to), or from when there is none.
// The probe holds the last bytes before to already.
std::uint64_t ParallelConverter::last_line_start(std::uint64_t from, std::uint64_t to) {
  std::uint64_t start = to - std::min<std::uint64_t>(probe_bytes, to - from);
  for (;;) {
    const auto size = static_cast<std::size_t>(to - start);
    if (const void* lf = ::memrchr(probe_.get(), input::line_feed, size)) {
      return start + static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - probe_.get()) +
             1;
    }
    if (start == from) return from;
    to = start;
    start = to - std::min<std::uint64_t>(probe_bytes, to - from);
    const auto wanted = static_cast<std::size_t>(to - start);
    // Shorter now than before: its thread finds the end.
    if (source_->read_at(start, {probe_.get(), wanted}) < wanted) return from;
  }
}

ParallelConverter::Segment& ParallelConverter::free_segment() {
  spin_until(spins_, [this] {
    return submitted_ - joined_hint_.load(std::memory_order_relaxed) < ring_.size();
  });
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return submitted_ - joined_ < ring_.size(); });
  return *ring_[submitted_ % ring_.size()];
}

void ParallelConverter::submit(Segment& segment) {
  std::uint64_t queued = 0;
  {
    const std::lock_guard lock(mutex_);
    segment.guess = attribute_;
    ++submitted_;
    queued = submitted_ - taken_;
    queued_hint_.store(queued, std::memory_order_relaxed);
  }
  // A thread spinning for work finds it without being woken. One that stops
  // spinning counts itself off before it locks to look, so it either sees
  // this segment or is counted off by now.
  if (queued > spinning_.load()) work_ready_.notify_one();
}

// Waits for every segment to be written out; throws the parse error or
// failed read that stopped them, if that was not thrown yet.
void ParallelConverter::wait_until_written() {
  std::unique_lock lock(mutex_);
  progress_.wait(lock, [this] { return joined_ == submitted_ && !writing_; });
  throw_failure_once();
}

// True once the end-of-input byte, the end of the input or a failure has
// stopped the conversion; throws the failure the first time.
bool ParallelConverter::stopped() {
  const std::lock_guard lock(mutex_);
  throw_failure_once();
  return stopped_;
}

// Under mutex_: the parse error or failed read that stopped the
// conversion, the first time only.
void ParallelConverter::throw_failure_once() {
  if (failure_ && !failure_thrown_) {
    failure_thrown_ = true;
    std::rethrow_exception(failure_);
  }
}

bool ParallelConverter::ended() const {
  const std::lock_guard lock(mutex_);
  return ended_;
}

std::uint64_t ParallelConverter::reads() const {
  const std::lock_guard lock(mutex_);
  return reads_;
}

// Adds the segment's output to the pieces to write, converting again what
// depended on a wrong guess. What goes straight into the sink goes after
// the pieces gathered before it.
void ParallelConverter::gather(Segment& segment, std::span<std::uint8_t> buffer) {
  if (segment.outcome == Segment::Outcome::unreadable) {
    write_gathered();
    std::rethrow_exception(segment.read_failure);
  }
  if (segment.last) written_.input_over = true;
  if (segment.outcome == Segment::Outcome::failed) {
    convert_again(read_again(segment, 0, segment.length, buffer), 0, segment.last);
    written_.reads = joiner_.reads();
    written_.attribute = joiner_.attribute();
    written_.ended = joiner_.ended();
    return;
  }
  const Converter& converter = segment.converter;
  if (converter.used_start_attribute() && segment.guess != written_.attribute) {
    gather_redone(segment, buffer);
  } else {
    pieces_.push_back(segment.take_output());
    if (converter.used_start_attribute() || converter.replaced_start_attribute()) {
      written_.attribute = converter.attribute();
    }
  }
  written_.reads += converter.reads();
  written_.ended = converter.ended();
}

// The segment's output with the reads that depended on the guessed
// attribute converted again from the one written before it.
void ParallelConverter::gather_redone(Segment& segment, std::span<std::uint8_t> buffer) {
  const std::span<const std::uint8_t> output = segment.take_output();
  pieces_.push_back(output.first(segment.redo_output_from));
  const std::span<const std::uint8_t> input =
      segment.redo_input_kept ? std::span<const std::uint8_t>(segment.redo_input.get(),
                                                              segment.redo_to - segment.redo_from)
                              : read_again(segment, segment.redo_from, segment.redo_to, buffer);
  std::uint8_t attribute = 0;
  try {
    pieces_.push_back(
        segment.convert_again(input, written_.reads + segment.redo_reads, written_.attribute));
    attribute = segment.redo_converter.attribute();
  } catch (const SegmentFull&) {
    write_gathered();
    convert_again(input, segment.redo_reads, segment.redo_ends_input());
    attribute = joiner_.attribute();
  }
  pieces_.push_back(output.subspan(segment.redo_output_to));
  const Converter& converter = segment.converter;
  written_.attribute = converter.replaced_start_attribute() ? converter.attribute() : attribute;
}

// Input [from, to) of the segment, read again into buffer. Whatever was
// gathered goes out first, so that it is not lost should the read fail.
std::span<const std::uint8_t> ParallelConverter::read_again(const Segment& segment,
                                                            std::size_t from, std::size_t to,
                                                            std::span<std::uint8_t> buffer) {
  write_gathered();
  const std::span<std::uint8_t> wanted = buffer.first(to - from);
  return wanted.first(source_->read_at(segment.offset + from, wanted));
}

// Converts input straight into the sink, starting from the state the
// segments before it left, reads_before reads later.
void ParallelConverter::convert_again(std::span<const std::uint8_t> input,
                                      std::uint64_t reads_before, bool ends_input) {
  convert_part(joiner_, input, written_.reads + reads_before, written_.attribute, ends_input);
}

}  // namespace ravlin
