// The signals that stop a run (SIGINT, SIGTERM, SIGHUP) are blocked in
// every thread and read by the main thread from a descriptor, so that it
// removes the temporaries in flight before it exits.
#pragma once

#include "system/file_descriptor.hpp"

namespace ravlin::frontend {

// Writes past a file-size limit, and to a pipe nobody reads, fail with
// EFBIG and EPIPE, so that they fail that file only.
void ignore_write_signals();

class TerminationSignals {
 public:
  // Blocks the signals in the calling thread, and so in every thread it
  // starts later. Call it before starting threads.
  TerminationSignals();

  // What ended a wait.
  struct Wakening {
    int signal = 0;       // the signal that arrived, or 0
    bool ready = false;   // the other descriptor is readable
    bool failed = false;  // waiting failed
  };

  // Readable when a signal has arrived.
  int fd() const { return fd_.get(); }
  // The signal that arrived, or 0.
  int take() const;
  // Waits up to timeout_ms (-1: as long as it takes) for a signal, or
  // for fd to become readable.
  Wakening wait_with(int fd, int timeout_ms) const;

 private:
  system::FileDescriptor fd_;
};

}  // namespace ravlin::frontend
