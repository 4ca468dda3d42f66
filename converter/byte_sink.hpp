// The buffered sink that every byte of a BBS file goes through, and the
// drain its full buffer goes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

namespace ravlin::converter {

// Where a sink's full buffer goes. The driver's drain writes to the BBS
// file; tests collect the bytes in memory.
class Drain {
 public:
  virtual void drain(std::span<const std::uint8_t> bytes) = 0;

 protected:
  ~Drain() = default;
};

// Buffered output. A value handed to put() is cut to its low 8 bits.
//
// A sink with a block size drains its full buffer in whole blocks and
// keeps the rest for the next drain, so that a file is written in blocks
// that start at multiples of the block size, but for its last bytes (see
// flush()). The kernel takes writes of whole blocks of 64 KiB or more into
// a file's page cache faster than writes that begin and end inside them.
class ByteSink {
 public:
  static constexpr std::size_t default_capacity = std::size_t{64} * 1024;
  // The longest command; a sink never holds less.
  static constexpr std::size_t command_room = 4;
  // Bytes behind the buffer that a writer may store into past what it
  // takes, so that it can store whole vectors; what follows overwrites them.
  static constexpr std::size_t spare_room = 64;

  // The least capacity of a sink in blocks of block bytes: a block, and
  // room for the command that does not fit in it.
  static constexpr std::size_t capacity_for_blocks(std::size_t block) { return block + spare_room; }

  // block is the size of the blocks drained, or 0 for none: the buffer
  // drains whole. A block whose capacity_for_blocks() is more than the
  // capacity is taken as none.
  explicit ByteSink(Drain& drain, std::size_t capacity = default_capacity, std::size_t block = 0);
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  ~ByteSink() = default;  // does not flush: the owner decides when bytes leave

  void put(unsigned value) {
    if (used_ == capacity_) make_room();
    buffer_[used_++] = static_cast<std::uint8_t>(value);
  }

  void write(const std::uint8_t* bytes, std::size_t count) {
    if (count <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes, count);
      used_ += count;
    } else {
      write_slow(bytes, count);
    }
  }

  // count bytes from bytes, which can be read for spare_room bytes from
  // there whatever count is; a short count is copied as one block.
  void write_over(const std::uint8_t* bytes, std::size_t count) {
    if (count <= capacity_ - used_ && count <= spare_room) {
      std::memcpy(buffer_.get() + used_, bytes, spare_room);
      used_ += count;
    } else {
      write(bytes, count);
    }
  }

  // Room for the count bytes of one command, which the caller stores there
  // (and may store up to spare_room bytes past them). count is at most
  // capacity(), and at most spare_room in a sink with a block size.
  std::uint8_t* take(std::size_t count) {
    if (capacity_ - used_ < count) make_room();
    std::uint8_t* const room = buffer_.get() + used_;
    used_ += count;
    return room;
  }

  // Drains everything the buffer holds, whole blocks or not.
  void flush();

  std::size_t capacity() const { return capacity_; }

  // The free room, for a writer that stores into it through a pointer of
  // its own, comparing with room_end() before each store as take() and
  // write_over() would, and handing back where it got to with close_room()
  // before anything else writes to the sink. Stores may reach spare_room
  // bytes past room_end().
  std::uint8_t* open_room() { return buffer_.get() + used_; }
  const std::uint8_t* room_end() const { return buffer_.get() + capacity_; }
  void close_room(const std::uint8_t* end) {
    used_ = static_cast<std::size_t>(end - buffer_.get());
  }

 private:
  void write_slow(const std::uint8_t* bytes, std::size_t count);
  void make_room();

  Drain& drain_;
  std::size_t capacity_;
  std::size_t block_;
  std::size_t used_ = 0;
  std::unique_ptr<std::uint8_t[]> buffer_;
};

}  // namespace ravlin::converter
