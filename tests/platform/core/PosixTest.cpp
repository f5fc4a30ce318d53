#include "core/Posix.h"
#include "support/TestPipe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using core::Posix;

namespace {

// A descriptor that takes a few bytes a call, then nothing at all.
int gWriteCalls = 0;
std::string gWritten;
ssize_t takesThreeThenNothing(int, const void* bytes, std::size_t size) {
    ++gWriteCalls;
    if (gWritten.size() >= 6)
        return 0;
    const std::size_t taken = std::min<std::size_t>(3, size);
    gWritten.append(static_cast<const char*>(bytes), taken);
    return static_cast<ssize_t>(taken);
}

int exitStatusOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Everything written, over as many calls as the descriptor needs; a write that takes nothing of
// what is left is a failure (EIO), not a loop for ever; a write that fails says why.
TEST(Posix, WritesAllOrSaysWhyNot) {
    support::TestPipe pipe;
    const std::string text(100'000, 'x'); // more than the pipe holds at once: read as it is written
    std::string read;
    std::thread reader([&] {
        if (std::optional<core::Bytes> bytes = Posix::readAll(pipe.readEnd))
            read.assign(bytes->begin(), bytes->end());
    });
    EXPECT_TRUE(Posix::writeAll(pipe.writeEnd, text));
    pipe.closeWrite();
    reader.join();
    EXPECT_EQ(read, text);

    gWriteCalls = 0;
    gWritten.clear();
    errno = 0;
    EXPECT_FALSE(Posix::writeAll(7, "0123456789", 10, &takesThreeThenNothing));
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(gWritten, "012345");
    EXPECT_EQ(gWriteCalls, 3);
    EXPECT_TRUE(Posix::writeAll(7, "", 0, &takesThreeThenNothing)); // nothing to write: no call
    EXPECT_EQ(gWriteCalls, 3);

    errno = 0;
    EXPECT_FALSE(Posix::writeAll(pipe.readEnd, std::string_view("x"))); // the read end
    EXPECT_EQ(errno, EBADF);
}

// A child started with its descriptors and signals as asked; and a start whose file actions cannot
// be made (a descriptor that cannot be one) is a failed start with that call's error number, and
// no child.
TEST(Posix, SpawnChecksEachCallOfTheStart) {
    support::TestPipe pipe;
    Posix::Spawn request;
    request.program = "/bin/sh";
    request.arguments = {"-c", "printf started; exit 3"};
    request.dupes = {{pipe.writeEnd, STDOUT_FILENO}};
    request.closeFrom = STDERR_FILENO + 1;
    request.resetsSignals = true;
    int error = 0;
    const std::optional<pid_t> pid = Posix::spawn(request, &error);
    ASSERT_TRUE(pid) << error;
    pipe.closeWrite();
    const std::optional<core::Bytes> said = Posix::readAll(pipe.readEnd);
    ASSERT_TRUE(said);
    EXPECT_EQ(std::string(said->begin(), said->end()), "started");
    EXPECT_EQ(exitStatusOf(*pid), 3);

    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> dupes;
        int closeFrom;
    };
    const Case failures[] = {
        {"a dup of no descriptor", {{-1, STDOUT_FILENO}}, -1},
        {"a dup onto no descriptor", {{STDIN_FILENO, -5}}, -1},
        {"a close from past every descriptor", {}, 1 << 30},
    };
    for (const Case& c : failures) {
        Posix::Spawn failing;
        failing.program = "/bin/true";
        failing.dupes = c.dupes;
        failing.closeFrom = c.closeFrom;
        error = 0;
        EXPECT_FALSE(Posix::spawn(failing, &error)) << c.name;
        EXPECT_EQ(error, EBADF) << c.name;
    }

    Posix::Spawn missing;
    missing.program = "/nonexistent/lirvo-helper";
    error = 0;
    EXPECT_FALSE(Posix::spawn(missing, &error));
    EXPECT_EQ(error, ENOENT);
}
