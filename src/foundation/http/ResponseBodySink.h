#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "foundation/http/SharedBytes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace net {
class OutputStream;
} // namespace net

namespace lirvo {

class DataDecompressor;

// Where a response body goes as it arrives: kept in memory, written to a
// download file (the raw bytes to a temporary file, the inflated ones to a
// second one beside it), or handed on to whoever takes the data. It inflates
// a gzip body chunk by chunk when asked to, holds no more in memory than the
// request allows, appends to a partial download when the server resumes it,
// and at the end puts a finished download in place. It is fed bytes, not a
// stream, so it works (and is tested) without sockets.
//
// A body kept in memory is written once: read or inflated straight onto its
// end, never through a buffer of its own. Once the body has ended it does not
// change again, and every reader shares it (`SharedBytes`) instead of getting
// a copy; a reader while it still grows gets a copy of what has come so far.
//
// Threads: fed, finished and cancelled on the request's thread, which owns
// the decompressor and the file streams. The kept body (raw, and inflated
// once) is guarded by the sink's body lock and may be read from any thread.
class ResponseBodySink final {
public:
    enum class Destination {
        Memory,   // kept as the raw response data
        File,     // written to the download's temporary file(s)
        Delegate, // handed on: the sink keeps nothing
    };

    // The three paths of a download, as the request's options hold them. The
    // sink fills in the temporary ones it makes and clears those it is done
    // with; the request stores them back.
    struct DownloadPaths {
        std::string destination;
        std::string temporary;
        std::string temporaryUncompressed;
    };

    // One chunk as it will be passed on: inflated (when the body is inflated
    // as it arrives), or a failure that ends the request.
    struct Chunk {
        // For a file or a delegate: the inflated bytes in pieces of at most
        // kInflatedPieceBytes, each allocated once at its size.
        std::vector<core::Bytes> inflated;
        std::optional<core::Error> error;
        bool tooLarge{false}; // the error is the code 12 limit
        bool kept{false};     // already inflated onto the body kept in memory
    };

    static constexpr std::size_t kInflatedPieceBytes = 65536; // bytes

    // Appends at most `maxLength` bytes to `into` and returns their count
    // (< 0 when the source failed, 0 when it has nothing).
    using Reader = std::function<ssize_t(core::Bytes& into, std::size_t maxLength)>;

    ResponseBodySink();
    ~ResponseBodySink();
    ResponseBodySink(const ResponseBodySink&) = delete;
    ResponseBodySink& operator=(const ResponseBodySink&) = delete;

    // ---- an attempt (request thread) ----
    // A new attempt: an empty body kept in memory, or none for a download
    // into a file; a body inflated earlier is forgotten.
    void beginAttempt(bool keepsBodyInMemory);
    // Whether the body kept in memory is text meant to read as UTF-8 (its
    // head says so): it is then checked piece by piece as it arrives, while
    // the bytes are fresh, so that reading it as text needs no second pass.
    void setChecksUtf8(bool checks);
    // Inflates a chunk when `inflating` (for memory straight onto the kept
    // body, marked `kept`, its output stopping at what the limit leaves; for
    // a file or a delegate stopping at what `maxInflatedBytes` leaves of the
    // attempt's inflated bytes), or checks that a raw chunk for memory fits,
    // or one for a delegate within what `maxInflatedBytes` leaves of the
    // attempt's bytes handed on (a plain body waits for the main thread as
    // an inflated one does).
    Chunk prepare(const std::uint8_t* raw, std::size_t length, Destination destination, bool inflating,
                  std::uint64_t maxBytesInMemory, std::uint64_t maxInflatedBytes);
    // Appends the prepared chunk (inflated when it was) to the body kept in
    // memory; nothing when `prepare` already kept it.
    void keep(const std::uint8_t* raw, std::size_t length, const Chunk& prepared);
    // Reads a raw chunk of at most `maxLength` bytes straight onto the end of
    // the body kept in memory, never more than one byte past the limit (that
    // byte fails the chunk with code 12). `expectedLength` (the announced
    // length, 0 when unknown) and `availableNow` let the body be sized once
    // when it will not come in one read. `*count` is the reader's answer.
    Chunk keepRead(const Reader& read, std::size_t maxLength, std::uint64_t expectedLength,
                   std::size_t availableNow, std::uint64_t maxBytesInMemory, ssize_t* count);
    // The bytes this attempt has handed on to a file or a delegate so far
    // (inflated when the body is), as counted against `maxInflatedBytes`.
    std::uint64_t bytesHandedOn() const { return m_inflatedOutsideMemory; }
    // Whether the download's files are open (the first chunk opened them).
    bool filesAreOpen() const { return static_cast<bool>(m_fileStream); }
    // Opens the temporary file (a new unique path when none is set), and the
    // inflated file beside it when the body is inflated as it arrives;
    // `append` continues a partial download.
    void openFiles(DownloadPaths& paths, bool append, bool inflating);
    // Writes the raw bytes, and the inflated ones to the second file; the
    // code 8 error naming the file that could not be written.
    std::optional<core::Error> write(const std::uint8_t* raw, std::size_t length,
                                     const std::vector<core::Bytes>* inflated, const DownloadPaths& paths);
    // The body has ended: the decompressor goes, and the body kept in memory
    // is final (shared from now on).
    void endOfBody();
    void closeFiles();
    // Closes the files and puts the download at its destination: inflated
    // from the temporary file (compressed, waiting), the inflated file moved
    // (compressed, inflated as it arrived) or the file moved (plain),
    // replacing what was there. Clears the path of each file it moved; the
    // temporary file of a compressed body is the request's to remove. The
    // error fails the request instead of finishing it.
    // A waiting body inflates to at most `maxInflatedBytes` (code 12, no file).
    std::optional<core::Error> moveDownloadIntoPlace(DownloadPaths& paths, bool compressed,
                                                     bool waitToInflate, std::uint64_t maxInflatedBytes);
    // The attempt stops: a body kept in memory goes unless complete; a
    // download's files close. True when the download did not complete, so
    // its temporary files are to go.
    bool stopAttempt(bool complete, const DownloadPaths& paths);

    // ---- the kept body (any thread) ----
    // Shared once the body has ended, a copy before.
    std::optional<SharedBytes> rawBody() const;
    // True when `body` is the ended body kept in memory and it was found to
    // be well-formed UTF-8 as it arrived.
    bool isKnownUtf8(const SharedBytes& body) const;
    bool hasRawBody() const;
    void setRawBody(core::Bytes body); // a body from the response cache (final)
    // The body inflated once and kept (when `inflate`: a waiting gzip body),
    // or the raw body as it is.
    std::optional<SharedBytes> body(bool inflate, std::uint64_t maxBytesInMemory) const;
    // Inflates a waiting gzip body once and keeps it (only a body that has
    // ended is kept inflated: a part inflated early is not the body); the
    // code 12 error when it is larger than the limit (a body that does not
    // inflate is no body, without an error).
    std::optional<core::Error> inflateKeptBody(std::uint64_t maxBytesInMemory) const;
    // The most bytes of body held at once: what was kept plus the buffer of
    // the piece being inflated.
    std::uint64_t peakBytesInMemory() const { return m_peakBytesInMemory.load(); }

    // Deletes a file; true when nothing is at the path afterwards, else the
    // code 8 error "Failed to delete file at path '...'".
    static bool removeFileAtPath(const std::string& path, core::Error* error);

private:
    void notePeak(std::uint64_t bytes) const;
    // The body kept in memory, made anew when there is none or when the one
    // there is final (readers share it and it must not change under them).
    core::Bytes& growingBody();
    // Forgets how far the body was checked (a new body); under the body lock.
    void restartUtf8Check();
    // Checks the body's new bytes for UTF-8 up to the last whole sequence,
    // or to its end when it has ended; under the body lock.
    void checkUtf8Locked(bool toEnd);
    // The inflated form of the raw body, or none; under the body lock.
    std::optional<core::Error> inflateLocked(std::shared_ptr<const core::Bytes>* inflated,
                                             std::uint64_t maxBytesInMemory) const;

    // ---- request thread only ----
    std::unique_ptr<DataDecompressor> m_decompressor;        // inflates chunks as they arrive
    std::shared_ptr<net::OutputStream> m_fileStream;         // the raw body's temporary file
    std::shared_ptr<net::OutputStream> m_inflatedFileStream; // the inflated body beside it
    std::uint64_t m_inflatedOutsideMemory{0}; // this attempt's, for a file or a delegate (plain too)

    // ---- guarded by m_bodyLock (a leaf lock) ----
    mutable std::mutex m_bodyLock;
    std::shared_ptr<core::Bytes> m_rawBody; // none when the attempt keeps no body
    bool m_rawBodyIsFinal{false};           // ended: shared by readers, never written again
    bool m_checksUtf8{false};               // the body is checked for UTF-8 as it arrives
    std::size_t m_utf8CheckedBytes{0};      // its first bytes found well-formed so far
    bool m_utf8Broken{false};               // found not to be UTF-8: checked no further
    mutable bool m_haveInflatedBody{false};
    mutable std::shared_ptr<const core::Bytes> m_inflatedBody;

    mutable std::atomic<std::uint64_t> m_peakBytesInMemory{0};
};

} // namespace lirvo
