/*
 * Reduces 256-colour indexes and 24-bit colours to the sixteen attribute colours. The first
 * sixteen indexes map directly; other colours are expressed as red, green and blue and compared
 * with each palette entry. The search works in SGR order, and indexed_colour() converts the winner
 * to attribute numbering at the end. No state is kept between calls.
 */
#include "converter/faithful_colours.hpp"

#include <array>
#include <limits>

#include "converter/attribute_colours.hpp"

namespace ravlin::converter {

namespace {

struct Rgb {
  int red;
  int green;
  int blue;
};

// The terminal's sixteen colours, by SGR index.
constexpr std::array<Rgb, 16> palette = {{{0, 0, 0},
                                          {224, 0, 0},
                                          {0, 224, 0},
                                          {224, 224, 0},
                                          {0, 0, 224},
                                          {224, 0, 224},
                                          {0, 224, 224},
                                          {224, 224, 224},
                                          {128, 128, 128},
                                          {255, 64, 64},
                                          {64, 255, 64},
                                          {255, 255, 64},
                                          {64, 64, 255},
                                          {255, 64, 255},
                                          {64, 255, 255},
                                          {255, 255, 255}}};

constexpr int cube_step = 51;  // the 6x6x6 cube of indexes 16 to 231
constexpr unsigned cube_start = 16;
constexpr unsigned grey_start = 232;  // 24 greys from black to white
constexpr unsigned greys = 24;

// Expects an index below 256. Index 208 is cube entry 192, which splits into levels 5, 2 and 0 and
// gives 255, 102, 0.
Rgb rgb_of_256(unsigned index) {
  if (index < cube_start) return palette[index];
  if (index < grey_start) {
    const unsigned cube = index - cube_start;
    return {static_cast<int>(cube / 36) * cube_step, static_cast<int>(cube / 6 % 6) * cube_step,
            static_cast<int>(cube % 6) * cube_step};
  }
  // Multiplying before dividing keeps the steps even and reaches both ends: 232 gives 0, 244 gives
  // 133 and 255 gives 255.
  const int grey = static_cast<int>((index - grey_start) * 255 / (greys - 1));
  return {grey, grey, grey};
}

// Least squared distance wins, and on a tie the lower SGR index: 112, 0, 0 lies equally far from
// black and from red 224, and becomes black.
std::uint8_t nearest(Rgb colour) {
  unsigned best = 0;
  long best_distance = std::numeric_limits<long>::max();
  for (unsigned index = 0; index < palette.size(); ++index) {
    const long red = palette[index].red - colour.red;
    const long green = palette[index].green - colour.green;
    const long blue = palette[index].blue - colour.blue;
    const long distance = red * red + green * green + blue * blue;
    if (distance < best_distance) {
      best_distance = distance;
      best = index;
    }
  }
  return indexed_colour(best);
}

}  // namespace

std::uint8_t nearest_of_256(unsigned index) {
  // Skips the search, which would find the same entry at distance 0.
  if (index < cube_start) return indexed_colour(index);
  return nearest(rgb_of_256(index));
}

std::uint8_t nearest_of_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return nearest({red, green, blue});
}

}  // namespace ravlin::converter
