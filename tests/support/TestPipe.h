#pragma once

namespace support {

// A pipe a test writes and reads; both ends closed at its end. It blocks, or, made with
// Blocking::No, answers at once (EAGAIN) where it would wait, as a run loop's sources expect.
struct TestPipe {
    enum class Blocking { Yes, No };

    explicit TestPipe(Blocking blocking = Blocking::Yes);
    ~TestPipe();
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    // Closes the write end now (the reader then meets the end of the input).
    void closeWrite();

    int readEnd{-1};
    int writeEnd{-1};
};

} // namespace support
