// Converting a large input on several threads, with the same outcome as one
// Converter: the same bytes through the sink, in order, the same ParseError,
// ended() and reads().
//
// The input is cut into segments at read starts (after a line feed, or after
// a full read). The calling thread only looks at the bytes before each
// segment end, to cut it after a whole read; a pool of threads reads each
// segment and converts it on its own, into a bounded buffer of its own.
// Whichever thread finishes the segment that comes next in input order
// writes out it and every converted segment after it, one thread at a time.
// What one segment leaves for the next is the read count, the end-of-input
// byte, a parse error and (in an edition that carries it) the colour
// attribute. The attribute is guessed; when the guess was wrong, the writing
// thread converts again only the reads from the first SGR sequence to the
// first one that replaces the attribute whole. A segment that failed, or
// that outgrew its buffer, is read and converted again whole by the writing
// thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "converter.hpp"

namespace ravlin {

struct ParallelOptions {
  std::size_t threads = 2;                             // converting threads, at least one
  std::size_t segment_bytes = std::size_t{32} * 1024;  // input per segment, at least two reads
  std::size_t output_bytes = std::size_t{64} * 1024;   // output a segment may hold
  std::size_t segments = 0;                            // segments in flight; 0 means threads + 2
  // Whether a thread out of work spins a little before it sleeps: quicker
  // to wake, but only worth it when every thread has a processor of its own.
  bool spin = true;
};

// Input that can be read at any offset, from any thread at once.
class InputSource {
 public:
  // Fills bytes from offset on; fewer only at the end of the input. Throws
  // what the caller of ParallelConverter::convert is to see when reading
  // fails.
  virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> bytes) = 0;

 protected:
  ~InputSource() = default;
};

// Options for a machine with the given number of processors (at least two):
// threads and segments in flight, within a fixed amount of memory.
ParallelOptions options_for(std::size_t processors);

class ParallelConverter {
 public:
  // Starts the threads. Throws std::system_error when none could start.
  ParallelConverter(const EditionProfile& profile, ByteSink& sink, const ParallelOptions& options);
  ParallelConverter(const ParallelConverter&) = delete;
  ParallelConverter& operator=(const ParallelConverter&) = delete;
  ~ParallelConverter();

  // Converts all of the source's input, once. Returns false when the
  // end-of-input byte was met. Throws ParseError, or what the source threw,
  // once everything before it is written out.
  bool convert(InputSource& source);

  bool ended() const;
  std::uint64_t reads() const;

 private:
  struct Segment;
  // What the segments written out so far leave for the next one.
  struct Written {
    std::uint64_t reads;
    std::uint8_t attribute;
    bool ended;       // the end-of-input byte was met
    bool input_over;  // the last segment of the input was written out
  };
  // Where a segment that starts at offset ends; last: at the end of the input.
  struct Cut {
    std::size_t length;
    bool last;
  };

  void cut_all();
  Cut find_cut(std::uint64_t offset);
  std::uint64_t last_line_start(std::uint64_t from, std::uint64_t to);
  Segment& free_segment();
  void submit(Segment& segment);
  bool stopped();
  void throw_failure_once();
  void wait_until_written();
  void work(std::span<std::uint8_t> buffer);
  bool next_is_done(std::size_t ahead) const;
  void write_ready(std::span<std::uint8_t> buffer);
  std::exception_ptr write_out(std::size_t count, std::span<std::uint8_t> buffer);
  void gather(Segment& segment, std::span<std::uint8_t> buffer);
  void gather_redone(Segment& segment, std::span<std::uint8_t> buffer);
  void write_gathered();
  std::span<const std::uint8_t> read_again(const Segment& segment, std::size_t from, std::size_t to,
                                           std::span<std::uint8_t> buffer);
  void convert_again(std::span<const std::uint8_t> input, std::uint64_t reads_before,
                     bool ends_input);

  const EditionProfile profile_;
  const std::size_t segment_bytes_;
  const int spins_;
  std::vector<std::unique_ptr<Segment>> ring_;
  InputSource* source_ = nullptr;  // set while convert runs

  // The calling thread's own: bytes looked at to cut a segment.
  std::unique_ptr<std::uint8_t[]> probe_;

  // The writing thread's own (see write_ready): the sink, a converter that
  // converts again, straight into it, what the threads could not.
  ByteSink& sink_;
  Converter joiner_;
  Written written_;
  std::vector<std::span<const std::uint8_t>> pieces_;  // to write, in order

  // Segments are numbered in input order; segment n lives in ring_[n % size].
  mutable std::mutex mutex_;
  std::condition_variable work_ready_;  // a segment to convert, or stopping_
  std::condition_variable progress_;    // a segment written out
  std::uint64_t submitted_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t joined_ = 0;
  bool writing_ = false;  // a thread is in write_ready
  // Copies of submitted_ - taken_ and of joined_, looked at without the
  // lock by a thread spinning before it sleeps.
  std::atomic<std::uint64_t> queued_hint_ = 0;
  std::atomic<std::uint64_t> joined_hint_ = 0;
  std::atomic<std::uint64_t> spinning_ = 0;  // threads spinning for work
  bool stopped_ = false;                     // ended or failed: nothing more is written
  bool stopping_ = false;
  std::exception_ptr failure_;
  bool failure_thrown_ = false;
  std::uint8_t attribute_;  // as written_, for the calling thread
  std::uint64_t reads_ = 0;
  bool ended_ = false;
  std::vector<std::unique_ptr<std::uint8_t[]>> buffers_;  // one for each thread
  std::vector<std::thread> threads_;
};

}  // namespace ravlin
