/*
 * Makes SIGINT, SIGTERM and SIGHUP something to read instead of an interruption: the constructor
 * blocks them and opens a signalfd over the same set, wait_with() polls it beside another
 * descriptor, and take() reads one signal from it. An unblocked signal would still act by its own
 * disposition.
 */
#include "frontend/termination_signals.hpp"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

namespace ravlin::frontend {

namespace {

sigset_t termination_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

void ignore_write_signals() {
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

TerminationSignals::TerminationSignals() {
  const sigset_t set = termination_set();
  if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
    throw std::system_error(errno, std::generic_category(), "pthread_sigmask");
  }
  fd_ = system::FileDescriptor(::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK));
  if (!fd_.is_open()) throw std::system_error(errno, std::generic_category(), "signalfd");
}

int TerminationSignals::take() const {
  signalfd_siginfo info{};
  // Retries only a read that a signal handler interrupted. The descriptor does not block, so with
  // nothing pending the read fails at once and the result is 0.
  for (;;) {
    const ssize_t got = ::read(fd_.get(), &info, sizeof info);
    if (got == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
    if (got < 0 && errno == EINTR) continue;
    return 0;
  }
}

TerminationSignals::Wakening TerminationSignals::wait_with(int fd, int timeout_ms) const {
  std::array<pollfd, 2> watched{{{fd_.get(), POLLIN, 0}, {fd, POLLIN, 0}}};
  // An interrupted poll returns an empty Wakening, just like a timeout.
  if (::poll(watched.data(), watched.size(), timeout_ms) < 0) return {.failed = errno != EINTR};
  return {.signal = (watched[0].revents & POLLIN) != 0 ? take() : 0,
          .ready = (watched[1].revents & POLLIN) != 0};
}

}  // namespace ravlin::frontend
