// ravlin convert --verify --gallery: the pictures and the page it writes,
// and the page opened from the file system in headless Chromium: both
// pictures shown with the differing cell outlined, and no request made
// outside the gallery's folder.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontend_test.hpp"
#include "headless_browser.hpp"
#include "png_decode.hpp"

namespace ravlin::testing {
namespace {

constexpr Pixel mark{0xFF, 0x80, 0x00};
constexpr Pixel dark_grey{0x55, 0x55, 0x55};
constexpr Pixel bright_white{0xFF, 0xFF, 0xFF};

// Bold set after black shows dark grey on an ANSI terminal and bright white
// from the BBS file: the seventh cell of the first row differs.
const char* const differing = "Hello \x1B[30;1mX";
constexpr std::size_t differing_column = 6;
const char* const faithful = "\x1B[1;33;44mSame\x1B[0m";

// 'X' has ##...##. in its third row: x = 1 is glyph, x = 0 the outline.
void expect_marked_x(const DecodedPng& picture, std::size_t left, std::size_t top, Pixel glyph,
                     const std::string& what) {
  const std::size_t x = left + differing_column * 8;
  EXPECT_EQ(picture.at(x + 3, top), mark) << what << ": the outline's top";
  EXPECT_EQ(picture.at(x, top + 2), mark) << what << ": the outline's left";
  EXPECT_EQ(picture.at(x + 1, top + 2), glyph) << what << ": the glyph inside";
  EXPECT_NE(picture.at(x - 8 + 3, top), mark) << what << ": the cell before is not marked";
}

// The picture as the page shows it, the outline laid over it: its
// transparent pixels decode as black.
DecodedPng laid_over(DecodedPng picture, const DecodedPng& outline) {
  EXPECT_EQ(picture.width, outline.width);
  EXPECT_EQ(picture.height, outline.height);
  for (std::size_t y = 0; y < std::min(picture.height, outline.height); ++y) {
    for (std::size_t x = 0; x < std::min(picture.width, outline.width); ++x) {
      if (outline.at(x, y) != mark) continue;
      std::copy_n(outline.rgb.begin() + static_cast<long>((y * outline.width + x) * 3), 3,
                  picture.rgb.begin() + static_cast<long>((y * picture.width + x) * 3));
    }
  }
  return picture;
}

class Gallery : public RavlinTest {
 protected:
  void SetUp() override {
    folder.write("art/A-SAME.ans", from_text(faithful));
    folder.write("art/B-DIFF.ans", from_text(differing));
  }
};

TEST_F(Gallery, HoldsThePicturesOfTheFilesThatDifferAndTheirPage) {
  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-q", "-o", "bbs", "--verify", "--gallery", "check", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(entries_under(folder / "check"),
            (std::vector<std::string>{"000001.converted.png", "000001.marks.png",
                                      "000001.original.png", "index.html"}));
  const DecodedPng original = decode_png(*folder.read("check/000001.original.png"));
  const DecodedPng converted = decode_png(*folder.read("check/000001.converted.png"));
  const DecodedPng outline = decode_png(*folder.read("check/000001.marks.png"));
  ASSERT_EQ(original.error, "");
  ASSERT_EQ(converted.error, "");
  ASSERT_EQ(outline.error, "");
  EXPECT_EQ(original.height, 16U);
  EXPECT_EQ(original.at(differing_column * 8, 2), dark_grey) << "the glyph, under the outline";
  expect_marked_x(laid_over(original, outline), 0, 0, dark_grey, "original");
  expect_marked_x(laid_over(converted, outline), 0, 0, bright_white, "converted");

  const std::string page = text_of("check/index.html");
  EXPECT_NE(
      page.find("2 files: 2 converted, 0 failed, 0 skipped, 0 with input lost, 1 screen differs"),
      std::string::npos)
      << page;
  EXPECT_NE(page.find("<h2>art/B-DIFF.ans</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find("1 cell differs; row 1, column 7: original &#39;X&#39; dark grey on black, "
                      "converted &#39;X&#39; bright white on black"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("A-SAME"), std::string::npos) << page;
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(Gallery, AllShowsEveryFileTheWorstFirst) {
  const RunResult result = ravlin({"convert", "-e", "1.2", "-q", "-o", "bbs", "--verify",
                                   "--gallery", "check", "--gallery-all", "art"});

  EXPECT_EQ(result.status, 0) << result;
  EXPECT_EQ(entries_under(folder / "check").size(), 6U) << "no outline for the file the same";
  const std::string page = text_of("check/index.html");
  const std::size_t worse = page.find("<h2>art/B-DIFF.ans</h2>");
  const std::size_t same = page.find("<h2>art/A-SAME.ans</h2>");
  ASSERT_NE(worse, std::string::npos) << page;
  ASSERT_NE(same, std::string::npos) << page;
  EXPECT_LT(worse, same);
  EXPECT_NE(page.find("0 cells differ"), std::string::npos);
}

// By the faithful rules the only differences left are bright backgrounds,
// which no BBS attribute shows: such a file is shown, and the page says so.
TEST_F(Gallery, ShowsWhatABbsFileCannotShowByTheFaithfulRules) {
  folder.write("art/C-BRIGHT.ans", from_text("\x1b[104mAB\x1b[0m\r\n"));
  const RunResult result =
      ravlin({"convert", "-q", "-o", "bbs", "--verify", "--gallery", "check", "art"});

  EXPECT_EQ(result.status, 0) << result;
  const std::string page = text_of("check/index.html");
  EXPECT_NE(page.find("C-BRIGHT.ans"), std::string::npos) << page;
  EXPECT_NE(page.find("0 cells differ, 2 more in a bright background"), std::string::npos) << page;
  EXPECT_EQ(page.find("A-SAME.ans"), std::string::npos) << page;
  EXPECT_EQ(page.find("B-DIFF.ans"), std::string::npos) << page;  // the same by the faithful rules
}

TEST_F(Gallery, NeedsVerifyAndAFolder) {
  folder.write("taken", from_text("a file"));
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{"convert", "-e", "1.2", "--gallery", "check", "art"}, "--gallery requires --verify"},
      {{"convert", "-e", "1.2", "--verify", "--gallery-all", "art"},
       "--gallery-all requires --gallery"},
      {{"convert", "-e", "1.2", "--verify", "--gallery", "taken", "art"}, "taken is not a folder"},
  };
  for (const Case& c : cases) {
    const RunResult result = ravlin(c.args);
    EXPECT_EQ(result.status, 2) << result;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
  EXPECT_EQ(entries_under(folder.path()),
            (std::vector<std::string>{"art/", "art/A-SAME.ans", "art/B-DIFF.ans", "taken"}));
}

// The page as a person sees it: headless Chromium opens it from the file
// system, its pictures load, the screenshot shows the outlined cell in
// both, and every request the page made stayed in its folder.
TEST_F(Gallery, OpensInABrowserFromTheFileSystem) {
  const std::optional<std::filesystem::path> chromium = HeadlessBrowser::find();
  if (!chromium) GTEST_SKIP() << "no chromium on PATH (Debian package chromium)";
  const RunResult result =
      ravlin({"convert", "-e", "1.2", "-q", "--verify", "--gallery", "check", "art"});
  ASSERT_EQ(result.status, 0) << result;
  const std::string gallery = "file://" + (folder / "check").string() + "/";

  HeadlessBrowser browser(*chromium, folder.path());
  browser.open(gallery + "index.html");
  // Lazy pictures load once they are in view; both are, at the top.
  std::string pictures;
  for (int attempt = 0; attempt < 100; ++attempt) {
    pictures = browser.evaluate(
        "Array.from(document.querySelectorAll('img:not(.marks)')).map(i => { const r = "
        "i.getBoundingClientRect(); return "
        "[i.getAttribute('src'), i.complete, i.naturalWidth, i.naturalHeight, Math.round(r.left), "
        "Math.round(r.top)].join(' '); }).join(';')");
    if (pictures.find("false") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  std::istringstream list(pictures);
  std::string src_original;
  std::string src_converted;
  std::string complete;
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t left[2] = {};
  std::size_t top[2] = {};
  char separator = 0;
  list >> src_original >> complete >> width >> height >> left[0] >> top[0] >> separator;
  EXPECT_EQ(src_original, "000001.original.png") << pictures;
  EXPECT_EQ(width, 640U) << pictures;  // the picture's own size: it loaded
  EXPECT_EQ(height, 16U) << pictures;
  list >> src_converted >> complete >> width >> height >> left[1] >> top[1];
  EXPECT_EQ(src_converted, "000001.converted.png") << pictures;
  EXPECT_EQ(width, 640U) << pictures;
  EXPECT_EQ(height, 16U) << pictures;
  EXPECT_EQ(top[0], top[1]) << "side by side: " << pictures;
  EXPECT_GE(left[1], left[0] + 640) << pictures;

  const std::string outlines = browser.evaluate(
      "Array.from(document.querySelectorAll('img.marks')).map(i => [i.getAttribute('src'), "
      "i.complete, i.naturalWidth, i.naturalHeight].join(' ')).join(';')");
  EXPECT_EQ(outlines, "000001.marks.png true 640 16;000001.marks.png true 640 16");

  const DecodedPng shot = decode_png(browser.screenshot());
  ASSERT_EQ(shot.error, "");
  ASSERT_GE(shot.width, left[1] + 640);
  expect_marked_x(shot, left[0], top[0], dark_grey, "original on the page");
  expect_marked_x(shot, left[1], top[1], bright_white, "converted on the page");

  ASSERT_GE(browser.requests().size(), 3U);
  EXPECT_EQ(browser.requests().front(), gallery + "index.html");
  const std::vector<std::string>& requests = browser.requests();
  for (const char* picture : {"000001.original.png", "000001.converted.png", "000001.marks.png"}) {
    EXPECT_NE(std::find(requests.begin(), requests.end(), gallery + picture), requests.end())
        << picture << " was not requested";
  }
  for (const std::string& url : requests) {
    EXPECT_TRUE(url.starts_with(gallery)) << url << " is outside " << gallery;
  }
}

}  // namespace
}  // namespace ravlin::testing
