/*
 * Drives a Chromium process over the DevTools protocol through two pipes, to load pages, evaluate
 * scripts, take screenshots and record requested URLs. The constructor starts the process and
 * attaches to a new tab; open, evaluate and screenshot then go through command, which writes one
 * JSON message and reads until its answer comes. Events met while reading go to take_event, which
 * updates requests_ and loaded_. No thread reads in the background, so events are noticed only
 * while a call is waiting.
 */
#include "headless_browser.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace ravlin::testing {

namespace {

constexpr auto time_limit = std::chrono::seconds(60);

// The string value that follows "key":" in a DevTools message, unescaped
// as far as these messages need; empty when there is none.
std::string string_field(const std::string& message, const std::string& key, std::size_t from = 0) {
  // The marker includes the value's opening quote and allows no blanks, so a number or an object
  // under the same key does not match.
  const std::string marker = "\"" + key + "\":\"";
  const std::size_t start = message.find(marker, from);
  if (start == std::string::npos) return {};
  std::string value;
  for (std::size_t at = start + marker.size(); at < message.size(); ++at) {
    const char c = message[at];
    if (c == '"') break;
    if (c == '\\' && at + 1 < message.size()) {
      const char escaped = message[++at];
      value += escaped == 'n' ? '\n' : escaped;
      continue;
    }
    value += c;
  }
  return value;
}

// Each character adds six bits, and a byte is taken from the top as soon as eight are waiting. For
// "TW", 19 and 22 make 1238 with 12 bits; shifted right by 4 that gives 77, and 4 bits wait for
// the next character. Padding and other characters outside the alphabet are skipped, and leftover
// bits at the end are dropped.
std::vector<std::uint8_t> from_base64(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    if (c >= '0' && c <= '9') value = c - '0' + 52;
    if (c == '+') value = 62;
    if (c == '/') value = 63;
    if (value < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFF));
    }
  }
  return bytes;
}

// Escapes just quotes and backslashes, so the text must hold no raw control characters such as
// line ends, which JSON forbids inside a string.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

// The first match in PATH order wins; nullopt means no folder holds an executable of that name.
std::optional<std::filesystem::path> HeadlessBrowser::find() {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / "chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The deadline is set once, before the start, and next_message measures every wait against it: the
// minute covers all the work together, not each command.
HeadlessBrowser::HeadlessBrowser(const std::filesystem::path& program,
                                 const std::filesystem::path& scratch)
    : deadline_(std::chrono::steady_clock::now() + time_limit) {
  std::array<int, 2> to{};
  std::array<int, 2> from{};
  if (::pipe2(to.data(), O_CLOEXEC) != 0 || ::pipe2(from.data(), O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args{program.string(),
                                "--headless",
                                "--disable-gpu",
                                "--disable-quic",
                                "--no-first-run",
                                "--disable-background-networking",
                                "--disable-component-update",
                                "--disable-sync",
                                "--user-data-dir=" + (scratch / "browser-profile").string(),
                                "--window-size=1400,900",
                                "--remote-debugging-pipe"};
  if (::geteuid() == 0) args.emplace_back("--no-sandbox");  // its sandbox refuses root
  args.emplace_back("about:blank");
  // The pointers lead into the strings of args, which must stay unchanged until execv. The list is
  // built before the fork because a child of a threaded process should not allocate memory before
  // it calls exec.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // The DevTools pipe is descriptors 3 (commands in) and 4 (answers out).
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // Moved out of the way first: a pipe's end may already be 3 or 4.
    const int commands = ::fcntl(to[0], F_DUPFD, 10);
    // Copies made by dup2 lose the close-on-exec flag, so 3 and 4 stay open in the browser while
    // the original pipe ends close.
    const int answers = ::fcntl(from[1], F_DUPFD, 10);
    ::dup2(commands, 3);
    ::dup2(answers, 4);
    ::setpgid(0, 0);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(null);
  ::close(to[0]);
  ::close(from[1]);
  to_browser_ = to[1];
  from_browser_ = from[0];
  // These two commands go out without a session, since session_ is known only from the second
  // answer.
  const std::string created = command("Target.createTarget", R"({"url":"about:blank"})", false);
  const std::string target = string_field(created, "targetId");
  const std::string attached =
      command("Target.attachToTarget", R"({"targetId":")" + target + R"(","flatten":true})", false);
  session_ = string_field(attached, "sessionId");
  if (session_.empty()) throw std::runtime_error("no DevTools session: " + attached);
  // Without these two no request or load events are sent, and open would wait until the deadline.
  command("Network.enable", "{}");
  command("Page.enable", "{}");
}

HeadlessBrowser::~HeadlessBrowser() {
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);  // the browser's own process group only
    ::waitpid(child_, nullptr, 0);
  }
  if (to_browser_ >= 0) ::close(to_browser_);
  if (from_browser_ >= 0) ::close(from_browser_);
}

// Messages end with a zero byte, but a read may stop anywhere. What follows the first zero byte
// stays in received_ for the next call, so one read can serve several calls.
std::string HeadlessBrowser::next_message() {
  for (;;) {
    const std::size_t end = received_.find('\0');
    if (end != std::string::npos) {
      std::string message = received_.substr(0, end);
      received_.erase(0, end + 1);
      return message;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    pollfd watched{from_browser_, POLLIN, 0};
    // Time that has run out is checked before poll, which would take a negative timeout as waiting
    // forever.
    if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
      throw std::runtime_error("the browser did not answer in time");
    }
    std::array<char, 65536> block{};
    const ssize_t got = ::read(from_browser_, block.data(), block.size());
    if (got <= 0) throw std::runtime_error("the browser closed its DevTools pipe");
    received_.append(block.data(), static_cast<std::size_t>(got));
  }
}

void HeadlessBrowser::take_event(const std::string& message) {
  const std::string method = string_field(message, "method");
  if (method == "Network.requestWillBeSent") {
    // The search begins at the request object, so that a url field earlier in the event is not
    // taken instead.
    requests_.push_back(string_field(message, "url", message.find("\"request\":")));
  } else if (method == "Page.loadEventFired") {
    loaded_ = true;
  }
}

// Sends one command and returns its whole answer, handing events that arrive first to take_event.
// Throws if the answer reports an error.
std::string HeadlessBrowser::command(const std::string& method, const std::string& params,
                                     bool in_session) {
  const int id = next_id_++;
  std::string message =
      R"({"id":)" + std::to_string(id) + R"(,"method":")" + method + R"(","params":)" + params;
  if (in_session) message += R"(,"sessionId":")" + session_ + "\"";
  message += '}';
  message += '\0';
  if (::write(to_browser_, message.data(), message.size()) !=
      static_cast<ssize_t>(message.size())) {
    throw std::runtime_error("cannot write to the browser");
  }
  // The comma keeps id 1 from matching the answer to id 12.
  const std::string answer_start = R"({"id":)" + std::to_string(id) + ",";
  for (;;) {
    std::string received = next_message();
    if (received.starts_with(answer_start)) {
      if (received.find(R"("error":)") != std::string::npos) {
        throw std::runtime_error(std::string(method).append(": ").append(received));
      }
      return received;
    }
    take_event(received);
  }
}

void HeadlessBrowser::open(const std::string& url) {
  // Cleared before navigating, because the load event may arrive ahead of the answer and is then
  // taken inside command; clearing it afterwards would lose that event.
  loaded_ = false;
  command("Page.navigate", R"({"url":)" + json_string(url) + "}");
  while (!loaded_) take_event(next_message());
}

// Only a string result comes back: an expression giving the number 2 returns an empty string,
// while String(2) returns "2".
std::string HeadlessBrowser::evaluate(const std::string& expression) {
  const std::string answer =
      command("Runtime.evaluate",
              R"({"expression":)" + json_string(expression) + R"(,"returnByValue":true})");
  return string_field(answer, "value");
}

std::vector<std::uint8_t> HeadlessBrowser::screenshot() {
  return from_base64(
      string_field(command("Page.captureScreenshot", R"({"format":"png"})"), "data"));
}

}  // namespace ravlin::testing
