/*
 * Collects pictures of original and converted screens, and at the end writes one HTML page that
 * shows them side by side. Workers call add at the same time, each with its own temporary slot;
 * the entries and the first error are shared under mutex_. Once all adds are done, write_page
 * sorts the entries and writes the page into the folder of the pictures. Errors do not stop the
 * run: the first is kept and returned by write_page.
 */
#include "frontend/gallery.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "frontend/output_naming.hpp"
#include "frontend/text_format.hpp"
#include "screens/cell_differences.hpp"
#include "screens/png_picture.hpp"
#include "system/file_descriptor.hpp"
#include "system/file_io.hpp"

namespace ravlin::frontend {

namespace {

// Text for HTML, in an element or in a quoted attribute.
std::string html_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Working byte by byte is enough for UTF-8, since the five characters replaced are ASCII and
    // do not occur inside longer sequences.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// "000042": the pictures of the 43rd input, named so that they sort.
std::string stem_of(std::size_t number) {
  std::string stem = std::to_string(number);
  // 42 has two digits and gets four zeros; a number of more than six digits stays as it is.
  if (stem.size() < 6) stem.insert(0, 6 - stem.size(), '0');
  return stem;
}

// Writes bytes as a new file at path, replacing one of an earlier run.
// 0, or the error number.
int write_file(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  system::FileDescriptor file(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.is_open()) return errno;
  const int error = system::write_all(file.get(), bytes, size);
  const int close_error = file.close();
  // The write error comes first, as the close error may only follow from it.
  return error != 0 ? error : close_error;
}

// Writes bytes as name in folder through a temporary of the slot, which
// replaces one of an earlier run once complete. 0, or the error number.
int write_through(TemporaryFiles& temporaries, std::size_t slot, int folder,
                  const std::string& name, const std::vector<std::uint8_t>& bytes) {
  system::FileDescriptor file(temporaries.create(slot, folder, name));
  if (!file.is_open()) return errno;
  int error = system::write_all(file.get(), bytes.data(), bytes.size());
  if (const int close_error = file.close(); error == 0) error = close_error;
  // The slot must be emptied here, because the same worker uses it for its next picture or BBS
  // file.
  if (error != 0) {
    temporaries.discard(slot);
    return error;
  }
  int removal_error = 0;
  // Passing true lets the picture replace one of the same name.
  return temporaries.commit(slot, name, true, error, removal_error) == Commit::done ? 0 : error;
}

constexpr const char* page_style = R"(<style>
body { background: #202020; color: #e0e0e0; font: 15px/1.4 sans-serif; margin: 1em 2em; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.1em; margin: 0; font-family: monospace; }
section { margin: 2em 0; }
.pair { display: flex; flex-wrap: wrap; gap: 16px; }
figure { margin: 0; }
figcaption { color: #a0a0a0; }
img { display: block; image-rendering: pixelated; background: #000; }
.shot { position: relative; }
.shot .marks { position: absolute; left: 0; top: 0; background: none; }
.mark { color: #ff8000; }
</style>
)";

}  // namespace

// Members are initialised in their order of declaration, which has to be this one: the descriptor
// needs folder_, and folder_error_ needs errno straight after the open. A folder that cannot be
// opened is reported with the first picture.
Gallery::Gallery(std::string folder, bool every_file)
    : folder_(std::move(folder)),
      folder_fd_(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
      folder_error_(folder_fd_.is_open() ? 0 : errno),
      every_file_(every_file) {}

void Gallery::add(TemporaryFiles& temporaries, std::size_t slot, std::size_t number,
                  const std::string& name, const screens::Screen& original,
                  const screens::Screen& converted, bool ice_colours, const FileResult& result) {
  // Both are tested, so that a difference described in words counts even when no cell differs.
  if (!every_file_ && result.cells_differing == 0 && result.first_difference.empty()) return;
  // The taller screen sets the height of both pictures and of the outlines, so that the outlines
  // lie exactly over the cells they mark. With 25 and 40 rows, all have 40.
  const std::size_t rows = std::max(screens::rows_shown(original, ice_colours),
                                    screens::rows_shown(converted, ice_colours));
  const std::vector<bool> marked = screens::differing_cells(original, converted, rows);
  const bool outlined = std::ranges::find(marked, true) != marked.end();
  const screens::PictureSettings settings{.ice_colours = ice_colours, .rows = rows};
  // File names depend on the number alone, so each input needs its own, or its pictures would
  // replace another's.
  const std::string stem = stem_of(number);
  std::string error;
  const auto write_picture = [&](const char* side, const std::vector<std::uint8_t>& png) {
    const std::string file = stem + "." + side + ".png";
    // After a failure the other pictures are still tried, unless the folder itself could not be
    // opened; only the first error is kept.
    if (const int failure = folder_error_ != 0
                                ? folder_error_
                                : write_through(temporaries, slot, folder_fd_.get(), file, png);
        failure != 0 && error.empty()) {
      error = cant("write", join_path(folder_, file), failure);
    }
  };
  for (const auto& [screen, side] : {std::pair{&original, "original"}, {&converted, "converted"}}) {
    write_picture(side, screens::encode_png(screens::ScreenPicture(*screen, settings)));
  }
  if (outlined) write_picture("marks", screens::encode_outline_png(marked, rows));
  // Taken only now, so that workers encode and write their pictures in parallel and wait for each
  // other just to add an entry.
  const std::scoped_lock lock(mutex_);
  if (error_.empty()) error_ = error;
  entries_.push_back({.number = number,
                      .name = name,
                      .cells = result.cells_differing,
                      .unshowable = result.cells_unshowable,
                      .first_difference = result.first_difference,
                      .stem = stem,
                      .height = rows * screens::glyph_height,
                      .outlined = outlined});
}

// To be called after the last add, since later entries would be absent from the page. Returns the
// first error of any picture or of the page, or an empty string.
std::string Gallery::write_page(const std::string& totals) {
  const std::scoped_lock lock(mutex_);
  // Workers add entries in the order they finish, so the number settles ties and keeps the page's
  // order the same between runs. Inputs 7, 9 and 2 with 5, 12 and 5 differing cells come out as 9,
  // 2, 7.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.cells != b.cells ? a.cells > b.cells : a.number < b.number;
  });
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>ravlin convert --verify</title>\n";
  page += page_style;
  page += "</head>\n<body>\n<h1>Original and conversion, side by side</h1>\n<p id=\"totals\">" +
          html_text(totals) + "</p>\n<p>" +
          html_text(format_count_of(entries_.size(), "file", "files")) +
          " shown, the most differing cells first; differing cells are outlined in "
          "<span class=\"mark\">orange</span>.</p>\n";
  for (const Entry& entry : entries_) {
    // html_text is applied last, so that whatever escape_field returns is made fit for HTML.
    page += "<section>\n<h2>" + html_text(escape_field(entry.name)) + "</h2>\n<p>" +
            html_text(format_count_of(entry.cells, "cell differs", "cells differ"));
    if (entry.unshowable > 0) {
      page += ", " + html_text(format_count(entry.unshowable)) +
              " more in a bright background, which a BBS file cannot show";
    }
    if (!entry.first_difference.empty()) page += "; " + html_text(entry.first_difference);
    page += "</p>\n<div class=\"pair\">\n";
    // Stating the size reserves the space before a picture loads, so the page does not shift while
    // scrolling.
    const std::string size =
        R"(width="640" height=")" + std::to_string(entry.height) + R"(" loading="lazy")";
    for (const char* side : {"original", "converted"}) {
      // The stem is digits only and needs no escaping. The bare file name is enough, since page
      // and pictures share a folder.
      page += R"(<figure><div class="shot"><img src=")" + entry.stem + "." + side + ".png\" " +
              size + R"( alt=")" + side + "\">";
      // Laid over the picture by the page style, at the same size, so the picture itself stays
      // unmarked.
      if (entry.outlined) {
        page += R"(<img class="marks" src=")" + entry.stem + ".marks.png\" " + size + R"( alt="">)";
      }
      page += "</div><figcaption>" + std::string(side) + "</figcaption></figure>\n";
    }
    page += "</div>\n</section>\n";
  }
  page += "</body>\n</html>\n";
  const std::string path = join_path(folder_, page_name);
  // The page is written even when a picture failed, and its own error does not displace an earlier
  // one.
  if (const int failure =
          write_file(path, reinterpret_cast<const std::uint8_t*>(page.data()), page.size());
      failure != 0 && error_.empty()) {
    error_ = cant("write", path, failure);
  }
  return error_;
}

}  // namespace ravlin::frontend
