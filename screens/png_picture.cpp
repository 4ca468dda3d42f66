#include "screens/png_picture.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <stdexcept>
#include <string>

namespace ravlin::screens {

namespace {

// zlib's level: pictures of screens are mostly long runs of one index, and
// level 3 packs them within a few percent of level 9, several times faster.
constexpr int compression_level = 3;

struct Output {
  std::vector<std::uint8_t>* bytes;
  std::string error;
};

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
  auto* output = static_cast<Output*>(png_get_io_ptr(png));
  output->bytes->insert(output->bytes->end(), data, data + size);
}

void flush_nothing(png_structp /*png*/) {}

[[noreturn]] void fail(png_structp png, png_const_charp message) {
  static_cast<Output*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void warn_nothing(png_structp /*png*/, png_const_charp /*message*/) {}

// Everything between setjmp and the end is plain data, so that a longjmp
// out of libpng skips no destructor.
bool write_picture(png_structp png, png_infop info, const ScreenPicture& picture,
                   ScreenPicture::PixelRow pixels) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;  // NOLINT(cert-err52-cpp): libpng's way
  // Without marks the sixteen colours take 4 bits a pixel: half the bytes
  // to compress, which is most of the time writing takes.
  const bool packed = !picture.has_marks();
  png_set_IHDR(png, info, static_cast<png_uint_32>(ScreenPicture::width),
               static_cast<png_uint_32>(picture.height()), packed ? 4 : 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, picture_palette.size()> palette{};
  for (std::size_t index = 0; index < palette.size(); ++index) {
    palette[index] = {picture_palette[index].red, picture_palette[index].green,
                      picture_palette[index].blue};
  }
  png_set_PLTE(png, info, palette.data(),
               static_cast<int>(packed ? vga_palette.size() : palette.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, compression_level);
  png_set_check_for_invalid_index(png, 0);  // every index drawn is in the palette
  png_write_info(png, info);
  for (std::size_t y = 0; y < picture.height(); ++y) {
    picture.draw_row(y, pixels);
    if (packed) {
      for (std::size_t x = 0; x < ScreenPicture::width / 2; ++x) {
        pixels[x] = static_cast<std::uint8_t>((pixels[2 * x] << 4) | pixels[2 * x + 1]);
      }
    }
    png_write_row(png, pixels.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const ScreenPicture& picture) {
  std::vector<std::uint8_t> bytes;
  Output output{.bytes = &bytes, .error = {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, fail, warn_nothing);
  if (png == nullptr) throw std::runtime_error("libpng: cannot start a PNG file");
  png_infop info = png_create_info_struct(png);
  std::array<std::uint8_t, ScreenPicture::width> pixels{};
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &output, write_bytes, flush_nothing);
    written = write_picture(png, info, picture, pixels);
  }
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng: " + output.error);
  return bytes;
}

}  // namespace ravlin::screens
