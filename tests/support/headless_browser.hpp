// Headless Chromium driven over its DevTools pipe, for the tests that open
// a page the program wrote: every request the page makes, values the page
// computes, and a screenshot. Run with a fresh profile, without the
// browser's own background traffic, and without its sandbox only as root.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ravlin::testing {

class HeadlessBrowser {
 public:
  // The browser on PATH (chromium), or nothing.
  static std::optional<std::filesystem::path> find();

  // Starts it with a profile folder of its own under scratch. Throws
  // std::runtime_error when it cannot be started or attached to.
  HeadlessBrowser(const std::filesystem::path& program, const std::filesystem::path& scratch);
  HeadlessBrowser(const HeadlessBrowser&) = delete;
  HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;
  ~HeadlessBrowser();

  // Opens url in a window of 1400 by 900 and waits for its load event.
  void open(const std::string& url);
  // The value of a JavaScript expression that gives a string.
  std::string evaluate(const std::string& expression);
  // The window as a PNG file.
  std::vector<std::uint8_t> screenshot();
  // The URL of every request the page has made so far, the page's own first.
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  // Sends a command and returns its answer; the events that arrive before
  // it are looked at for requests and loads.
  std::string command(const std::string& method, const std::string& params, bool in_session = true);
  std::string next_message();
  void take_event(const std::string& message);

  pid_t child_ = -1;
  int to_browser_ = -1;
  int from_browser_ = -1;
  std::string received_;  // read, not yet split into messages
  std::string session_;
  int next_id_ = 1;
  bool loaded_ = false;
  std::vector<std::string> requests_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace ravlin::testing
