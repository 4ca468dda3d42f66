/*
 * Translates ANSI escape sequences and runs of equal bytes into commands that begin with 0x16,
 * 0x19 or 0x0C, one read of the input at a time. run() alternates read_line(), which fills the
 * shared buffer_, with scan_chunk(), which walks it up to a 0x00 and appends to outcome_. Escape
 * sequences pass through escape(), which collects their numbers in slots_, and command(), which
 * acts on them. No scanning position carries over between reads, so a sequence must end in the
 * read it began in. A parse error throws Stopped, and run() then returns the output made so far.
 */
#include "reference_model.hpp"

#include <array>
#include <vector>

namespace ravlin::reference {
namespace {

// Thrown after a parse-error message to leave the conversion.
struct Stopped {};

class Model {
 public:
  // The file is held as a span, so its bytes must outlive the Model. read_limit must be at least
  // 2: one place is kept for the 0x00, and with 1 no byte would ever be taken and run() would not
  // end.
  Model(const converter::EditionProfile& profile, std::span<const std::uint8_t> file)
      : profile_(profile), file_(file), buffer_(profile.read_limit) {}

  Outcome run() {
    try {
      while (!at_end_of_file_) {
        std::fill(buffer_.begin(), buffer_.end(), 0);
        read_line();
        // Counted before the scan because the error messages use it as their line number, starting
        // at 1.
        ++outcome_.reads;
        if (!scan_chunk()) {
          outcome_.ended = true;
          break;
        }
      }
    } catch (const Stopped&) {
    }
    return outcome_;
  }

 private:
  // Like fgets: bytes up to and including a line feed, at most read_limit - 1,
  // then a 0x00. End of file is only noticed by a read that runs into it.
  void read_line() {
    std::size_t count = 0;
    while (count + 1 < buffer_.size()) {
      if (next_ == file_.size()) {
        at_end_of_file_ = true;
        break;
      }
      const std::uint8_t byte = file_[next_++];
      buffer_[count++] = byte;
      if (byte == 0x0A) break;
    }
    buffer_[count] = 0x00;
  }

  // False when the end-of-input byte was met.
  bool scan_chunk() {
    std::size_t at = 0;
    for (;;) {
      const std::uint8_t byte = buffer_[at];
      // A 0x00 from the file itself ends the chunk just as the terminator does, and the rest of
      // that read is dropped.
      if (byte == 0x00) return true;
      if (byte == 0x1A) return false;
      if (byte == 0x1B) {
        at = escape(at);
        continue;
      }
      // The terminator stops the count, so a run that crosses into the next read is counted as
      // two.
      std::size_t run = 1;
      while (buffer_[at + run] == byte) ++run;
      if (run < 5) {
        put(byte);
        ++at;
      } else {
        put_run(byte, run);
        at += run;
      }
    }
  }

  // A run of five or more: repeat commands of 5 to 255 bytes, never 26.
  void put_run(std::uint8_t byte, std::size_t run) {
    // A count of 26 would be written as 0x1A, the end-of-input byte, so one byte goes out plain
    // and 25 repeated.
    if (run == 26) {
      put(byte);
      put_repeat(byte, 25);
      return;
    }
    while (run > 255) {
      // The rest must stay at five or more and must not be 26: 257 goes out as 252 and 5, 281 as
      // 254 and 27.
      std::size_t piece = 255;
      if (run - piece < 5) piece = run - 5;
      if (run - piece == 26) piece = 254;
      put_repeat(byte, piece);
      run -= piece;
    }
    put_repeat(byte, run);
  }

  void put_repeat(std::uint8_t byte, std::size_t count) {
    put(0x19);
    put(byte);
    put(static_cast<std::uint8_t>(count));
  }

  // buffer_[at] is an ESC. Returns where scanning goes on.
  std::size_t escape(std::size_t at) {
    slots_.fill(-1);
    std::size_t filled = 0;
    ++at;
    if (buffer_[at] != '[') return at;
    ++at;
    for (;;) {
      const std::uint8_t byte = buffer_[at];
      if (is_digit(byte)) {
        if (filled == 4) stop("Too complicated, line " + std::to_string(outcome_.reads));
        std::uint16_t value = 0;
        while (is_digit(buffer_[at])) {
          // Wraps at 16 bits; a result above 32767 turns negative in its slot, which cursor() and
          // H treat like a missing number.
          value = static_cast<std::uint16_t>(value * 10 + (buffer_[at] - '0'));
          ++at;
        }
        slots_[filled++] = static_cast<std::int16_t>(value);
        continue;
      }
      // An empty parameter takes no slot: ESC[;5H puts the 5 in slots_[0].
      if (byte == ';') {
        ++at;
        continue;
      }
      // The 0x00 that ends a chunk lands here too, so a sequence cut off by the read limit stops
      // the conversion.
      if (!command(byte, at))
        stop("Unknown ANSI command, line " + std::to_string(outcome_.reads) + "\n");
      return at + 1;
    }
  }

  // Carries out the command letter at buffer_[at]; false for an unknown one.
  bool command(std::uint8_t letter, std::size_t at) {
    switch (letter) {
      case 'A': cursor(0x03); return true;
      case 'B': cursor(0x04); return true;
      case 'C': cursor(0x06); return true;
      case 'D': cursor(0x05); return true;
      case 'k': cursor(0x07); return true;
      case 'H':
      case 'f':
        put(0x16);
        put(0x08);
        // Only the low eight bits go out: 300 becomes 44.
        put(static_cast<std::uint8_t>(slots_[0] < 0 ? 0 : slots_[0]));
        put(static_cast<std::uint8_t>(slots_[1] < 0 ? 0 : slots_[1]));
        return true;
      case 'J': put(0x0C); return true;
      case 'm': sgr(); return true;
      case 's':
        if (!profile_.accepts_save_restore) return false;
        buffer_[at + 1] = 0x00;
        return true;
      case 'u': return profile_.accepts_save_restore;
      default: return false;
    }
  }

  void cursor(std::uint8_t code) {
    int times = slots_[0] <= 0 ? 1 : slots_[0];
    while (times-- > 0) {
      put(0x16);
      put(code);
    }
  }

  // Slots apply from left to right. With keeps_attribute false, ESC[1;33;44m takes attribute_
  // through 0x0F, 0x0E and 0x1E, and 0x9E is put.
  void sgr() {
    static constexpr std::array<std::uint8_t, 8> foreground{0, 4, 2, 6, 1, 5, 3, 7};
    if (!profile_.keeps_attribute) attribute_ = 0x00;
    bool blink = false;
    for (const std::int16_t slot : slots_) {
      // An unused slot, -1, becomes 65535 and matches no case, so a bare ESC[m does not act as
      // ESC[0m.
      const auto value = static_cast<std::uint16_t>(slot);
      if (value == 0) {
        attribute_ = 0x07;
      } else if (value == 1) {
        attribute_ |= (attribute_ & 0x0F) == 0 ? 0x0F : 0x08;
      } else if (value == 4) {
        attribute_ = (attribute_ & 0xF8) | 0x01;
      } else if (value == 5) {
        blink = true;
      } else if (value == 7) {
        attribute_ = 0x70;
      } else if (value >= 30 && value <= 37) {
        attribute_ = (attribute_ & 0xF8) | foreground[value - 30];
      } else if (value >= 40 && value <= 47) {
        attribute_ = (attribute_ & 0x8F) | (foreground[value - 40] << 4);
      }
    }
    if (!blink || attribute_ != 0) {
      put(0x16);
      put(0x01);
      put(0x10);
      attribute_ |= 0x80;
      put(attribute_);
    }
    if (blink) {
      put(0x16);
      put(0x02);
    }
  }

  [[noreturn]] void stop(std::string message) {
    outcome_.console = std::move(message);
    throw Stopped{};
  }

  static bool is_digit(std::uint8_t byte) { return byte >= '0' && byte <= '9'; }
  void put(std::uint8_t byte) { outcome_.output.push_back(byte); }

  const converter::EditionProfile profile_;
  std::span<const std::uint8_t> file_;
  std::size_t next_ = 0;
  bool at_end_of_file_ = false;
  std::vector<std::uint8_t> buffer_;
  std::array<std::int16_t, 4> slots_{-1, -1, -1, -1};
  std::uint8_t attribute_ = 0x07;
  Outcome outcome_;
};

}  // namespace

Outcome convert(const converter::EditionProfile& profile, std::span<const std::uint8_t> file) {
  return Model(profile, file).run();
}

}  // namespace ravlin::reference
