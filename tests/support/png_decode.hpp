// A PNG file decoded with libpng into its RGB pixels, for the tests that
// check pictures the program wrote and screenshots a browser took.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ravlin::testing {

struct Pixel {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const Pixel&) const = default;
};

inline std::ostream& operator<<(std::ostream& stream, const Pixel& pixel) {
  constexpr const char* digits = "0123456789ABCDEF";
  stream << '#';
  for (const std::uint8_t part : {pixel.red, pixel.green, pixel.blue}) {
    stream << digits[part >> 4] << digits[part & 0x0F];
  }
  return stream;
}

struct DecodedPng {
  std::size_t width = 0;
  std::size_t height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row by row
  std::string error;              // why decoding failed; empty when it did not

  Pixel at(std::size_t x, std::size_t y) const {
    const std::size_t index = (y * width + x) * 3;
    return {rgb[index], rgb[index + 1], rgb[index + 2]};
  }
};

inline DecodedPng decode_png(const std::vector<std::uint8_t>& bytes) {
  DecodedPng decoded;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) {
    decoded.error = image.message;
    return decoded;
  }
  image.format = PNG_FORMAT_RGB;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
    decoded.error = image.message;
  }
  png_image_free(&image);
  return decoded;
}

}  // namespace ravlin::testing
