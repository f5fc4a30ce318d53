/*
 * Compresses a run of zeros with zlib by feeding the same block again and again and collecting the
 * output in a string. The working memory is one 1 MiB input block and a 64 KiB output buffer,
 * whatever the size asked for.
 */
#include "support/GzipBomb.h"

#include <algorithm>
#include <vector>
#include <zlib.h>

namespace support {

std::shared_ptr<const std::string> gzipOfZeros(std::uint64_t inflatedBytes) {
    z_stream stream{};
    // 16 + 15: a gzip wrapper around a full window.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return nullptr;
    const std::vector<unsigned char> zeros(1 << 20, 0);
    std::vector<unsigned char> out(1 << 16);
    auto body = std::make_shared<std::string>();
    std::uint64_t left = inflatedBytes;
    int flush = Z_NO_FLUSH;
    do {
        // 2.5 MiB goes in as 1 MiB, 1 MiB and 512 KiB; the last piece brings left to 0 and selects
        // Z_FINISH. A size of 0 still makes one pass, which writes a valid gzip of nothing.
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<unsigned char*>(zeros.data());
        stream.avail_in = static_cast<uInt>(piece);
        // A completely filled buffer may mean that more output is pending, so deflate runs again
        // until it leaves room.
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            body->append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return body;
}

} // namespace support
