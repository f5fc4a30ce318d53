/*
 * Opens a close-on-exec pipe and closes both ends with the object.
 */
#include "support/TestPipe.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace support {

TestPipe::TestPipe(Blocking blocking) {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC | (blocking == Blocking::No ? O_NONBLOCK : 0)), 0);
    readEnd = fds[0];
    writeEnd = fds[1];
}

TestPipe::~TestPipe() {
    closeWrite();
    if (readEnd >= 0)
        ::close(readEnd);
}

void TestPipe::closeWrite() {
    if (writeEnd >= 0)
        ::close(writeEnd);
    // Marks the end as closed, so the destructor's call skips it.
    writeEnd = -1;
}

} // namespace support
