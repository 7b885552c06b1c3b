// A pipe for tests of waits: a byte written to it makes its reading end ready.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

namespace sorami::testing {

struct TestPipe {
  int fds[2] = {-1, -1};
  TestPipe() { EXPECT_EQ(pipe(fds), 0); }
  ~TestPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;
  pollfd Readable() const { return {fds[0], POLLIN, 0}; }
  void Put() const { ASSERT_EQ(write(fds[1], "x", 1), 1); }
  // Reads the byte back, if one is there.
  void Drain() const {
    pollfd fd = Readable();
    char byte = 0;
    if (poll(&fd, 1, 0) > 0) {
      EXPECT_EQ(read(fds[0], &byte, 1), 1);
    }
  }
};

}  // namespace sorami::testing
