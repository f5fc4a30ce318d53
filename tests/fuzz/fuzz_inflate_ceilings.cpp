// The inflation paths that hold a body to its ceiling without one buffer for
// all of it: made as pieces, handed to a receiver piece by piece, and file to
// file. The first byte sets the piece size, the ceiling and how the body is
// cut into network pieces. No crash, no leak; no piece longer than asked, no
// output past the ceiling, a failure leaves the pieces as they were and the
// file path leaves no file behind for a body refused for its size; and the
// two piece paths agree.
#include "core/FileSystem.h"
#include "foundation/http/DataDecompressor.h"
#include "foundation/http/HTTPRequestError.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempDir.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using fuzzing::check;
using lirvo::DataDecompressor;

struct Result {
    bool ok{true};
    core::Bytes joined;
};

Result inPieces(const core::Bytes& body, std::size_t networkPiece, std::size_t ceiling,
                std::size_t pieceBytes) {
    Result result;
    auto stream = DataDecompressor::decompressor();
    check(stream->streamReady());
    std::vector<core::Bytes> pieces;
    std::size_t total = 0;
    for (std::size_t at = 0; at < body.size(); at += networkPiece) {
        const std::size_t length = std::min(networkPiece, body.size() - at);
        const std::size_t before = pieces.size();
        core::Error error;
        if (!stream->uncompressBytesInPieces(body.data() + at, length, pieces, &error, ceiling, pieceBytes)) {
            check(pieces.size() == before);
            check(!error.message.empty());
            result.ok = false;
            break;
        }
        std::size_t made = 0;
        for (std::size_t i = before; i < pieces.size(); ++i) {
            check(!pieces[i].empty());
            check(pieces[i].size() <= pieceBytes);
            made += pieces[i].size();
        }
        check(made <= ceiling);
        total += made;
    }
    (void)stream->closeStream();
    for (const core::Bytes& piece : pieces)
        result.joined.insert(result.joined.end(), piece.begin(), piece.end());
    check(result.joined.size() == total);
    return result;
}

Result emitting(const core::Bytes& body, std::size_t networkPiece, std::size_t ceiling,
                std::size_t pieceBytes, std::size_t stopAfter) {
    Result result;
    auto stream = DataDecompressor::decompressor();
    check(stream->streamReady());
    std::size_t emitted = 0;
    for (std::size_t at = 0; at < body.size(); at += networkPiece) {
        const std::size_t length = std::min(networkPiece, body.size() - at);
        std::size_t madeHere = 0;
        bool stopped = false;
        core::Error error;
        bool ok = stream->uncompressBytesEmitting(
            body.data() + at, length,
            [&](core::Bytes piece) {
                check(!piece.empty());
                check(piece.size() <= pieceBytes);
                madeHere += piece.size();
                check(madeHere <= ceiling);
                result.joined.insert(result.joined.end(), piece.begin(), piece.end());
                if (++emitted == stopAfter) {
                    stopped = true;
                    return false;
                }
                return true;
            },
            &error, ceiling, pieceBytes);
        if (!ok) {
            check(stopped || !error.message.empty());
            result.ok = false;
            break;
        }
    }
    (void)stream->closeStream();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempDir folder;
    if (size < 2)
        return 0;
    const std::size_t networkPiece = 1u + (data[0] & 15u) * 97u;
    const std::size_t pieceBytes = 1u + (data[1] & 31u) * 211u;
    const std::size_t ceiling = (data[0] & 16u) ? 2048u : (data[0] & 32u) ? 65536u : 1u << 20;
    const std::size_t stopAfter = (data[0] & 64u) ? 1u + (data[1] >> 5) : 0;
    core::Bytes body(data + 2, data + size);

    Result pieces = inPieces(body, networkPiece, ceiling, pieceBytes);
    Result emitted = emitting(body, networkPiece, ceiling, pieceBytes, stopAfter ? stopAfter : SIZE_MAX);
    if (pieces.ok && emitted.ok)
        check(pieces.joined == emitted.joined);

    const std::string source = folder.file("body.gz");
    const std::string destination = folder.file("body");
    check(core::FileSystem::writeAtomically(source, body));
    core::Error error;
    if (DataDecompressor::uncompressDataFromFile(source, destination, &error, ceiling)) {
        std::optional<core::Bytes> written = core::FileSystem::readFile(destination);
        check(written.has_value());
        check(written->size() <= ceiling);
    } else {
        check(!error.message.empty());
        // A body refused for its size, or broken part-way, leaves nothing behind.
        check(!core::FileSystem::exists(destination));
    }
    core::FileSystem::removeItem(destination);
    return 0;
}
