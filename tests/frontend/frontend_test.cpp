#include "frontend_test.hpp"

#include <algorithm>
#include <sstream>

namespace ravlin::testing {

namespace fs = std::filesystem;

namespace {

// xorshift64*: the same screens on every run.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 2 + 1) {}
  unsigned below(unsigned bound) {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return static_cast<unsigned>((state_ * 0x2545F4914F6CDD1DULL) >> 33) % bound;
  }

 private:
  std::uint64_t state_;
};

// Byte by byte: GCC 12 at -O3 warns, wrongly, of an overflow in the
// inserting copy of a range into a vector of bytes.
void append(Bytes& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<std::uint8_t>(c));
}

// Text, blocks and runs, and unless plain also colour and cursor sequences.
void append_piece(Bytes& out, Random& random, bool plain) {
  const unsigned kind = random.below(8);
  if (plain && (kind == 0 || kind == 1 || kind == 4 || kind == 6)) {
    out.insert(out.end(), 1 + random.below(9), static_cast<std::uint8_t>('A' + random.below(26)));
    return;
  }
  switch (kind) {
    case 0:
      append(out, "\x1B[" + std::to_string(random.below(2)) + ";" +
                      std::to_string(30 + random.below(8)) + "m");
      break;
    case 1: append(out, "\x1B[" + std::to_string(40 + random.below(8)) + "m"); break;
    case 2: out.insert(out.end(), 3 + random.below(40), ' '); break;
    case 3:
      out.insert(out.end(), 1 + random.below(12),
                 static_cast<std::uint8_t>(0xB0 + random.below(3)));
      break;
    case 4: append(out, "\x1B[" + std::to_string(1 + random.below(20)) + "C"); break;
    case 5: out.insert(out.end(), 1 + random.below(6), 0xDB); break;
    case 6:
      append(out, "\x1B[" + std::to_string(1 + random.below(24)) + ";" +
                      std::to_string(1 + random.below(80)) + "H");
      break;
    default:
      for (unsigned i = 1 + random.below(8); i > 0; --i) {
        out.push_back(static_cast<std::uint8_t>('a' + random.below(26)));
      }
  }
}

}  // namespace

Bytes art_screen(std::uint64_t seed, std::size_t size) {
  Random random(seed);
  Bytes out;
  append(out, "\x1B[2J");
  while (out.size() < size) {
    // One line in twenty runs past a read of 1023 bytes; it holds no escape
    // sequence, which the end of a read would cut.
    const bool long_line = random.below(20) == 0;
    const std::size_t end = out.size() + (long_line ? 1500 : 40 + random.below(120));
    while (out.size() < end) append_piece(out, random, long_line);
    append(out, "\r\n");
  }
  return out;
}

ClassicResult convert_with_classic(const Classic& classic, const Bytes& input) {
  const ScratchFolder scratch;
  scratch.write("MENU.GBS", input);
  const RunResult run =
      run_program(classic.program, {"MENU.GBS"}, {.working_folder = scratch.path()});
  std::string console = run.out;
  if (console.starts_with(classic.banner)) console.erase(0, classic.banner.size());
  return {run.status, console, scratch.read("MENU.Bbs").value_or(Bytes{})};
}

std::string field_of(const Rows& rows, const std::string& path, const std::string& column) {
  if (rows.empty()) return "(none)";
  const auto named = std::find(rows[0].begin(), rows[0].end(), column);
  if (named == rows[0].end()) return "(none)";
  const auto at = static_cast<std::size_t>(named - rows[0].begin());
  for (const auto& row : rows) {
    if (!row.empty() && row[0] == path && at < row.size()) return row[at];
  }
  return "(none)";
}

Rows read_report(const std::string& text) {
  Rows rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos;
         tab = line.find('\t', start)) {
      fields.push_back(line.substr(start, tab - start));
      start = tab + 1;
    }
    fields.push_back(line.substr(start));
    rows.push_back(std::move(fields));
  }
  return rows;
}

// Safe to call while the program runs: the names are taken lexically, since
// a temporary listed a moment ago may be gone before it could be resolved.
std::vector<std::string> entries_under(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_directory() && !entry.is_symlink()) name += '/';
    entries.push_back(std::move(name));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::string> temporaries_under(const fs::path& folder) {
  std::vector<std::string> found;
  for (const std::string& entry : entries_under(folder)) {
    if (entry.ends_with(".ravlin-tmp")) found.push_back(entry);
  }
  return found;
}

}  // namespace ravlin::testing
