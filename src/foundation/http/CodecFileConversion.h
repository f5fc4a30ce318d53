#pragma once

#include "core/Error.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/InputStream.h"
#include "net/OutputStream.h"
#include "net/StreamError.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lirvo::codecfile {

// What one file conversion does with each chunk: `convert` runs a chunk
// through the codec (`isLast` when fewer than a full chunk was read), and
// `finish` completes the output after the source ended on a full chunk.
struct Steps {
    std::string verb; // "Compression" or "Decompression"
    std::function<std::optional<core::Bytes>(const std::uint8_t*, std::size_t, bool isLast, core::Error*)>
        convert;
    // Instead of `convert`: hands its output to `emit` in pieces as it goes
    // (each written at once); false on failure, or when `emit` was refused.
    std::function<bool(const std::uint8_t*, std::size_t, const std::function<bool(core::Bytes)>& emit,
                       core::Error*)>
        convertEmitting;
    std::function<std::optional<core::Bytes>(core::Error*)> finish;
    std::function<std::optional<core::Error>()> close;
    std::function<bool()> ready;
};

inline void report(core::Error* out, core::Error error) {
    if (out)
        *out = std::move(error);
}

// Reads the source in chunks of chunkBytes, converts each and writes it to the
// destination. The destination is created (or emptied) first. A failure once
// the conversion has begun (a read, the codec, a write or closing the codec)
// removes the destination: a half-converted file would pass for the whole one.
inline bool convertFile(const std::string& sourcePath, const std::string& destinationPath,
                        std::size_t chunkBytes, Steps steps, core::Error* error) {
    auto output = net::OutputStream::createToFile(destinationPath, false);
    if (!output->open()) {
        steps.close();
        report(error,
               HTTPRequestError::make(HTTPRequestError::kCompression,
                                      steps.verb + " of " + sourcePath +
                                          " failed because we were to create a file at " + destinationPath));
        return false;
    }
    struct stat info {};
    if (::stat(sourcePath.c_str(), &info) != 0) {
        output->close();
        steps.close();
        report(error,
               HTTPRequestError::make(HTTPRequestError::kCompression,
                                      steps.verb + " of " + sourcePath + " failed the file does not exist"));
        return false;
    }
    auto input = net::InputStream::createWithFile(sourcePath);
    input->open();

    std::vector<std::uint8_t> chunk(chunkBytes);
    bool sawInput = false;
    bool lastSeen = false;
    auto fail = [&](core::Error failure) {
        input->close();
        output->close();
        steps.close();
        ::unlink(destinationPath.c_str());
        report(error, std::move(failure));
        return false;
    };
    auto write = [&](const core::Bytes& bytes) {
        if (bytes.empty() || output->write(bytes.data(), bytes.size()) >= 0)
            return true;
        return false;
    };
    while (steps.ready()) {
        ssize_t n = input->read(chunk.data(), chunk.size());
        if (n < 0 || input->streamStatus() == net::StreamStatus::Error) {
            return fail(
                HTTPRequestError::make(HTTPRequestError::kCompression,
                                       steps.verb + " of " + sourcePath +
                                           " failed because we were unable to read from the source data file",
                                       input->streamError()));
        }
        if (n == 0)
            break;
        sawInput = true;
        lastSeen = static_cast<std::size_t>(n) < chunkBytes;
        core::Error codecError;
        bool written = true;
        std::optional<core::Bytes> converted;
        if (steps.convertEmitting) {
            auto emit = [&](core::Bytes piece) { return written = write(piece); };
            if (!steps.convertEmitting(chunk.data(), static_cast<std::size_t>(n), emit, &codecError) &&
                written)
                return fail(codecError);
            converted = core::Bytes();
        } else {
            converted = steps.convert(chunk.data(), static_cast<std::size_t>(n), lastSeen, &codecError);
            if (!converted)
                return fail(codecError);
        }
        if (!written || !write(*converted)) {
            return fail(HTTPRequestError::make(
                HTTPRequestError::kCompression,
                steps.verb + " of " + sourcePath +
                    " failed because we were unable to write to the destination data file at " +
                    destinationPath,
                output->streamError()));
        }
    }
    // A source that ended on a full chunk has not had its last piece marked
    // as such; complete the output now instead of leaving it unfinished.
    if (sawInput && !lastSeen && steps.finish) {
        core::Error codecError;
        std::optional<core::Bytes> tail = steps.finish(&codecError);
        if (!tail)
            return fail(codecError);
        if (!write(*tail)) {
            return fail(HTTPRequestError::make(
                HTTPRequestError::kCompression,
                steps.verb + " of " + sourcePath +
                    " failed because we were unable to write to the destination data file at " +
                    destinationPath,
                output->streamError()));
        }
    }
    input->close();
    output->close();
    if (std::optional<core::Error> closeError = steps.close()) {
        ::unlink(destinationPath.c_str());
        report(error, *closeError);
        return false;
    }
    return true;
}

} // namespace lirvo::codecfile
