#include "screens/png_picture.hpp"

#include <png.h>

#include <array>
#include <csetjmp>
#include <span>
#include <stdexcept>
#include <string>

namespace ravlin::screens {

namespace {

// zlib's level: pictures of screens are mostly long runs of one index, and
// level 3 packs them within a few percent of level 9, several times faster.
constexpr int compression_level = 3;
// zlib's memory level: a hash table of 8,192 entries instead of 32,768 is
// cleared and slid along in a fraction of the time, and the matches lost
// are few: runs of a pixel row's 320 bytes repeat within a row or two.
constexpr int compression_memory_level = 6;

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

// What a picture's header says: its height, 640 pixels wide, and the
// palette its indexes take, the first `transparent` entries seen through.
struct Layout {
  std::size_t height;
  int bit_depth;
  std::span<const Rgb> palette;
  int transparent;
};

// Everything between setjmp and the end is plain data, so that a longjmp
// out of libpng skips no destructor. draw(y, pixels) fills pixel row y.
template <typename Draw>
bool write_picture(png_structp png, png_infop info, const Layout& layout, const Draw& draw,
                   std::span<std::uint8_t> pixels) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;  // NOLINT(cert-err52-cpp): libpng's way
  png_set_IHDR(png, info, static_cast<png_uint_32>(ScreenPicture::width),
               static_cast<png_uint_32>(layout.height), layout.bit_depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, vga_palette.size()> palette{};
  for (std::size_t index = 0; index < layout.palette.size(); ++index) {
    palette[index] = {layout.palette[index].red, layout.palette[index].green,
                      layout.palette[index].blue};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(layout.palette.size()));
  std::array<png_byte, 1> see_through{0};
  if (layout.transparent > 0) {
    png_set_tRNS(png, info, see_through.data(), layout.transparent, nullptr);
  }
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, compression_level);
  png_set_compression_mem_level(png, compression_memory_level);
  png_set_check_for_invalid_index(png, 0);  // every index drawn is in the palette
  png_write_info(png, info);
  for (std::size_t y = 0; y < layout.height; ++y) {
    draw(y, pixels);
    png_write_row(png, pixels.data());
  }
  png_write_end(png, info);
  return true;
}

template <typename Draw>
std::vector<std::uint8_t> encode(const Layout& layout, const Draw& draw) {
  std::vector<std::uint8_t> bytes;
  Output output{.bytes = &bytes, .error = {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, fail, warn_nothing);
  if (png == nullptr) throw std::runtime_error("libpng: cannot start a PNG file");
  png_infop info = png_create_info_struct(png);
  std::array<std::uint8_t, ScreenPicture::width> pixels{};
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &output, write_bytes, flush_nothing);
    written = write_picture(png, info, layout, draw, pixels);
  }
  png_destroy_write_struct(&png, &info);
  if (!written) throw std::runtime_error("libpng: " + output.error);
  return bytes;
}

constexpr std::array<Rgb, 2> outline_palette{{{0, 0, 0}, mark_rgb}};

}  // namespace

std::vector<std::uint8_t> encode_png(const ScreenPicture& picture) {
  const Layout layout{
      .height = picture.height(), .bit_depth = 4, .palette = vga_palette, .transparent = 0};
  return encode(layout, [&picture](std::size_t y, std::span<std::uint8_t> pixels) {
    picture.draw_row(y, pixels.first<ScreenPicture::width / 2>());
  });
}

std::vector<std::uint8_t> encode_outline_png(const std::vector<bool>& marked, std::size_t rows) {
  const Layout layout{
      .height = rows * glyph_height, .bit_depth = 1, .palette = outline_palette, .transparent = 1};
  return encode(layout, [&marked](std::size_t y, std::span<std::uint8_t> pixels) {
    draw_outline_row(marked, y, pixels.first<Screen::width>());
  });
}

}  // namespace ravlin::screens
