// Converting a large input on several threads, with the same outcome as one
// Converter: the same bytes through the sink, in order, the same ParseError,
// ended() and reads().
//
// The input is cut into segments at read starts (after a line feed, or after
// a full read), and each segment is converted on its own by a pool of
// threads into a bounded buffer of its own. The calling thread takes the
// segments in input order and writes them out. What one segment leaves for
// the next is the read count, the end-of-input byte, a parse error and (in
// an edition that carries it) the colour attribute. The attribute is
// guessed; when the guess was wrong, the calling thread converts again only
// the reads from the first SGR sequence to the first one that replaces the
// attribute whole. A segment that failed, or that outgrew its buffer, is
// converted again whole by the calling thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
};

class ParallelConverter {
 public:
  // Starts the threads. Throws std::system_error when none could start.
  ParallelConverter(const EditionProfile& profile, ByteSink& sink, const ParallelOptions& options);
  ParallelConverter(const ParallelConverter&) = delete;
  ParallelConverter& operator=(const ParallelConverter&) = delete;
  ~ParallelConverter();

  // Where the next input bytes go, filled from the front; commit() says how
  // many were put there. Never empty.
  std::span<std::uint8_t> input_space();
  // Hands over the first count bytes of input_space(). Returns false once
  // the end-of-input byte has been met. Throws ParseError.
  bool commit(std::size_t count);
  // Copies bytes in, in pieces of any size; returns and throws as commit().
  bool feed(std::span<const std::uint8_t> bytes);
  // The input has ended: converts and writes out everything still held.
  void finish();

  bool ended() const { return ended_; }
  std::uint64_t reads() const { return reads_; }

 private:
  struct Segment;

  Segment& filling_segment();
  void cut_and_submit(Segment& segment);
  void submit(Segment& segment);
  bool next_is_done();
  void join_ready();
  void join_next();
  void write_out(Segment& segment);
  void convert_again(const Segment& segment, std::size_t from, std::size_t to,
                     std::uint64_t reads_before);
  void work();
  void stop_threads();

  const EditionProfile profile_;
  ByteSink& sink_;
  const std::size_t segment_bytes_;
  std::vector<std::unique_ptr<Segment>> ring_;
  Segment* filling_ = nullptr;
  // The end of the last segment that was not a whole read.
  std::unique_ptr<std::uint8_t[]> carry_;
  std::size_t carry_size_ = 0;
  // Converts again, straight into sink_, what the threads could not.
  Converter joiner_;

  // State after the last segment written out.
  std::uint64_t reads_ = 0;
  std::uint8_t attribute_;
  bool ended_ = false;
  bool stopped_ = false;  // ended, failed or finished: later input is ignored

  // Segments are numbered in input order; segment n lives in ring_[n % size].
  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable segment_done_;
  std::uint64_t submitted_ = 0;  // guarded by mutex_
  std::uint64_t taken_ = 0;      // guarded by mutex_
  std::uint64_t joined_ = 0;     // the calling thread's own
  bool stopping_ = false;        // guarded by mutex_
  std::vector<std::thread> threads_;
};

}  // namespace ravlin
