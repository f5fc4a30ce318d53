/*
 * Checks the gzip codec in both directions, against itself and against the gzip tool, Python and
 * zlib's own compress2. Tests build repeatable input, push it through whole, in pieces or from
 * file to file, and compare the result byte for byte. A compressor or decompressor object carries
 * its stream from call to call, so the pieces of one body must go through one object in order,
 * with the compressor told which piece is the last. The failure tests pin the error and what
 * remains in the caller's buffer or destination file.
 */
#include "core/FileSystem.h"
#include "foundation/http/DataCompressor.h"
#include "foundation/http/DataDecompressor.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/StreamError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <zlib.h>

using lirvo::DataCompressor;
using lirvo::DataDecompressor;

namespace {

// Text-like bytes with enough repetition to compress well and enough noise
// that every deflate block type shows up.
core::Bytes sampleBytes(std::size_t size, std::uint32_t seed = 1) {
    // Seven entries, the modulus used below: a word added here is picked only once that number
    // grows too. The Chinese one puts multi-byte UTF-8 into the sample.
    static const char* kWords[] = {"hotel ",      "room ",      "北京 ", "check-in ",
                                   "2013-05-01 ", "price=388 ", "\n"};
    core::Bytes bytes;
    bytes.reserve(size);
    std::uint32_t state = seed;
    while (bytes.size() < size) {
        // Unsigned arithmetic wraps at 32 bits, so a seed yields the same bytes on every run.
        state = state * 1664525u + 1013904223u;
        // The top four bits run from 0 to 15, so about three steps in sixteen add one raw byte of
        // noise and the others add a word.
        if ((state >> 28) < 3) {
            bytes.push_back(static_cast<std::uint8_t>(state >> 16));
            continue;
        }
        const char* word = kWords[(state >> 8) % 7];
        // The size is checked for each character, so the last word may be cut short, even inside a
        // multi-byte letter, and the result has exactly `size` bytes.
        for (const char* p = word; *p && bytes.size() < size; ++p)
            bytes.push_back(static_cast<std::uint8_t>(*p));
    }
    return bytes;
}

void writeFile(const std::string& path, const core::Bytes& bytes) {
    // Opening truncates an earlier file of that name, and the stream closes on return, before a
    // command or the codec reads the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

core::Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inflates `compressed` through one decompressor in pieces of `pieceSize`.
core::Bytes inflateInPieces(const core::Bytes& compressed, std::size_t pieceSize) {
    auto decompressor = DataDecompressor::decompressor();
    core::Bytes result;
    for (std::size_t offset = 0; offset < compressed.size(); offset += pieceSize) {
        std::size_t n = std::min(pieceSize, compressed.size() - offset);
        core::Error error;
        auto piece = decompressor->uncompressBytes(compressed.data() + offset, n, &error);
        // A piece that holds only header bytes inflates to nothing yet must still return a value,
        // an empty one. The check is EXPECT because ASSERT returns void, which a function with a
        // result cannot do.
        EXPECT_TRUE(piece.has_value()) << "piece at " << offset << ": " << error.message;
        if (!piece)
            return {};
        result.insert(result.end(), piece->begin(), piece->end());
    }
    return result;
}

} // namespace

TEST(GzipCodec, OutputOfTheGzipToolInflatesWhateverThePieceSize) {
    support::TempDir dir;
    core::Bytes original = sampleBytes(700 * 1024);
    writeFile(dir.file("body"), original);
    int status = -1;
    support::runCommand("gzip -c '" + dir.file("body") + "' > '" + dir.file("body.gz") + "'", &status);
    ASSERT_EQ(status, 0);
    core::Bytes compressed = readFile(dir.file("body.gz"));
    ASSERT_GT(compressed.size(), 1000u);

    // Pieces of one byte split the header, the stored file name, the blocks and the trailer at
    // every byte; the larger sizes hand over much more in one call.
    for (std::size_t piece :
         {std::size_t(1), std::size_t(16 * 1024), std::size_t(64 * 1024), std::size_t(256 * 1024)}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(inflateInPieces(compressed, piece), original);
    }
}

TEST(GzipCodec, HighlyCompressedOneBytePiecesExpand) {
    // 1 MB of one letter deflates to about a thousand bytes: single input
    // bytes then stand for hundreds of output bytes each.
    core::Bytes original(1024 * 1024, 'a');
    auto compressed = DataCompressor::compressData(original, nullptr);
    ASSERT_TRUE(compressed);
    ASSERT_LT(compressed->size(), 4096u);
    EXPECT_EQ(inflateInPieces(*compressed, 1), original);
    EXPECT_EQ(DataDecompressor::uncompressData(*compressed, nullptr), original);
}

TEST(GzipCodec, OurOutputIsReadByTheGzipToolAndByPython) {
    support::TempDir dir;
    core::Bytes original = sampleBytes(300 * 1024, 7);
    core::Error error;
    auto compressed = DataCompressor::compressData(original, &error);
    ASSERT_TRUE(compressed) << error.message;
    writeFile(dir.file("ours.gz"), *compressed);
    writeFile(dir.file("original"), original);

    int status = -1;
    support::runCommand("gzip -dc '" + dir.file("ours.gz") + "' > '" + dir.file("by-gzip") + "'", &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readFile(dir.file("by-gzip")), original);

    // The script sits inside double quotes on the shell line, so it uses only single quotes
    // itself. It prints one word, and print adds the newline expected below.
    std::string script = "import gzip,sys; a=gzip.open(sys.argv[1]).read(); b=open(sys.argv[2],'rb').read(); "
                         "print('same' if a==b else 'differ')";
    std::string out = support::runCommand("python3 -c \"" + script + "\" '" + dir.file("ours.gz") + "' '" +
                                              dir.file("original") + "'",
                                          &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "same\n");
}

TEST(GzipCodec, PiecesWithTheLastFlagOnlyAtTheEndEqualOnePiece) {
    core::Bytes original = sampleBytes(50 * 1000 + 123, 3);
    for (std::size_t pieceSize : {std::size_t(1), std::size_t(1000)}) {
        SCOPED_TRACE(pieceSize);
        auto compressor = DataCompressor::compressor();
        core::Bytes compressed;
        for (std::size_t offset = 0; offset < original.size(); offset += pieceSize) {
            std::size_t n = std::min(pieceSize, original.size() - offset);
            // Only the piece that reaches the end finishes the stream: with 50123 bytes in pieces
            // of 1000, the one at offset 50000 has 123 bytes, and 50000 + 123 is the full size.
            // Without the flag the trailer would be missing.
            bool last = offset + n == original.size();
            core::Error error;
            auto piece = compressor->compressBytes(original.data() + offset, n, &error, last);
            ASSERT_TRUE(piece) << error.message;
            compressed.insert(compressed.end(), piece->begin(), piece->end());
        }
        EXPECT_EQ(DataDecompressor::uncompressData(compressed, nullptr), original);
    }
}

// compress2 writes the zlib format, with a two-byte header and an Adler-32 in place of gzip's
// header and CRC-32, and the decompressor has to tell the two apart by itself.
TEST(GzipCodec, ZlibWrappedBodyInflatesToo) {
    core::Bytes original = sampleBytes(80 * 1024, 11);
    // compressBound gives the largest size the data can take. compress2 reads `size` as the
    // capacity and writes the real length back, so the buffer is cut to it afterwards.
    uLongf size = compressBound(original.size());
    core::Bytes wrapped(size);
    ASSERT_EQ(compress2(wrapped.data(), &size, original.data(), original.size(), 6), Z_OK);
    wrapped.resize(size);
    EXPECT_EQ(inflateInPieces(wrapped, 16 * 1024), original);
}

TEST(GzipCodec, EmptyPiecesGiveNothingAndNoError) {
    // Filled in beforehand so that a write to it would show: no value for an empty piece is not an
    // error, and a caller can tell that only from the untouched error.
    core::Error error{"untouched", 0, "", {}};
    auto compressor = DataCompressor::compressor();
    std::uint8_t byte = 0;
    // The last flag on an empty piece does not finish the stream, so it has to come with the final
    // bytes themselves.
    EXPECT_FALSE(compressor->compressBytes(&byte, 0, &error, true));
    auto decompressor = DataDecompressor::decompressor();
    EXPECT_FALSE(decompressor->uncompressBytes(&byte, 0, &error));
    EXPECT_EQ(error.domain, "untouched");
    // Neither stream was touched: both still work.
    auto compressed =
        compressor->compressBytes(reinterpret_cast<const std::uint8_t*>("abc"), 3, &error, true);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(decompressor->uncompressBytes(compressed->data(), compressed->size(), &error),
              core::bytesFromString("abc"));
}

// A few kilobytes that inflate a thousandfold: the output stops at the limit
// (plus the one byte that tells "more"), whole or piece by piece.
TEST(GzipCodec, InflationStopsAtItsLimitWithCodeTwelve) {
    const std::size_t inflated = 4 * 1024 * 1024;
    core::Bytes bomb = *DataCompressor::compressData(core::Bytes(inflated, 0), nullptr);
    ASSERT_LT(bomb.size(), inflated / 500);

    // The limit is inclusive: output of exactly that size passes.
    EXPECT_EQ(DataDecompressor::uncompressData(bomb, nullptr, inflated)->size(), inflated);
    // One byte short of fitting, far too small, and zero, which means that no output is allowed
    // and not that there is no limit.
    for (std::size_t limit : {inflated - 1, std::size_t{65536}, std::size_t{0}}) {
        SCOPED_TRACE(limit);
        auto decompressor = DataDecompressor::decompressor();
        core::Error error;
        EXPECT_FALSE(decompressor->uncompressBytes(bomb.data(), bomb.size(), &error, limit));
        EXPECT_EQ(error.domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(error.code, 12);
        EXPECT_EQ(error.message, "The response body is larger than the " + std::to_string(limit) +
                                     " bytes the request may hold in memory");
        EXPECT_LE(decompressor->outputBufferBytes(), limit + 1);
    }
    // One byte at a time the output of each piece stays under its own limit.
    auto decompressor = DataDecompressor::decompressor();
    std::size_t total = 0;
    std::size_t largestBuffer = 0;
    for (std::uint8_t byte : bomb) {
        core::Error error;
        // The limit counts the output of this call alone, so 4 MiB can pass in total under a limit
        // of 2048. Deflate yields about 1032 bytes per input byte at best, so a single byte stays
        // under it.
        auto piece = decompressor->uncompressBytes(&byte, 1, &error, 2048);
        ASSERT_TRUE(piece) << error.message;
        total += piece->size();
        largestBuffer = std::max(largestBuffer, decompressor->outputBufferBytes());
    }
    EXPECT_EQ(total, inflated);
    EXPECT_LE(largestBuffer, 2049u);
}

TEST(GzipCodec, CorruptInputFailsWithTheDataErrorCode) {
    core::Bytes compressed = *DataCompressor::compressData(sampleBytes(20000), nullptr);
    struct Case {
        const char* name;
        core::Bytes bytes;
    };
    core::Bytes flipped = compressed;
    // Starts beyond gzip's fixed ten-byte header, so the stream is recognised and fails only while
    // it inflates.
    for (std::size_t i = 20; i < 60; ++i)
        flipped[i] ^= 0x5A;
    core::Bytes badTrailer = compressed;
    // The trailer is eight bytes, the checksum and then the length, so the sixth from the end is
    // the checksum's third byte. The body itself inflates in full and only the final check fails.
    badTrailer[badTrailer.size() - 6] ^= 0xFF; // CRC-32 of the content
    core::Bytes notGzip = core::bytesFromString("<html>this was never compressed</html>");
    for (const Case& c :
         {Case{"flipped body", flipped}, Case{"bad checksum", badTrailer}, Case{"plain text", notGzip}}) {
        SCOPED_TRACE(c.name);
        core::Error error;
        EXPECT_FALSE(DataDecompressor::uncompressData(c.bytes, &error));
        EXPECT_EQ(error.domain, "HTTPRequestErrorDomain");
        EXPECT_EQ(error.code, 11);
        // -3 is zlib's Z_DATA_ERROR, which a bad block, a bad checksum and an unknown header
        // share.
        EXPECT_EQ(error.message, "Decompression of data failed with code -3");
        EXPECT_EQ(error.userInfo["NSLocalizedDescription"].asString(), error.message);
    }
}

TEST(GzipCodecFiles, SourcesOfWholeChunkMultiplesCompressToACompleteMember) {
    support::TempDir dir;
    // A source that ends exactly at a multiple of 262144 gives a reader of such chunks a full last
    // chunk, with nothing in its length to show that it is the last.
    for (std::size_t size :
         {std::size_t(262144), std::size_t(2 * 262144), std::size_t(262144 + 1), std::size_t(1000)}) {
        SCOPED_TRACE(size);
        core::Bytes original = sampleBytes(size, static_cast<std::uint32_t>(size));
        writeFile(dir.file("src"), original);
        core::Error error;
        ASSERT_TRUE(DataCompressor::compressDataFromFile(dir.file("src"), dir.file("src.gz"), &error))
            << error.message;
        int status = -1;
        // gzip -t inflates the file and checks the trailer, so a stream that was never finished is
        // caught here even if our own decompressor would accept it.
        support::runCommand("gzip -t '" + dir.file("src.gz") + "'", &status);
        EXPECT_EQ(status, 0) << "gzip does not accept the member";
        ASSERT_TRUE(DataDecompressor::uncompressDataFromFile(dir.file("src.gz"), dir.file("back"), &error))
            << error.message;
        EXPECT_EQ(readFile(dir.file("back")), original);
    }
}

TEST(GzipCodecFiles, GzipToolFileInflatesFileToFile) {
    support::TempDir dir;
    core::Bytes original = sampleBytes(600 * 1024, 5);
    writeFile(dir.file("plain"), original);
    int status = -1;
    support::runCommand("gzip -c '" + dir.file("plain") + "' > '" + dir.file("plain.gz") + "'", &status);
    ASSERT_EQ(status, 0);
    core::Error error;
    ASSERT_TRUE(DataDecompressor::uncompressDataFromFile(dir.file("plain.gz"), dir.file("out"), &error));
    EXPECT_EQ(readFile(dir.file("out")), original);
}

TEST(GzipCodecFiles, MissingSourceFailsAndLeavesAnEmptyDestination) {
    support::TempDir dir;
    // The destination is emptied although the source turns out to be missing, so the old contents
    // do not survive a failed call.
    writeFile(dir.file("dst"), core::bytesFromString("old contents"));
    core::Error error;
    EXPECT_FALSE(DataCompressor::compressDataFromFile(dir.file("nope"), dir.file("dst"), &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.message, "Compression of " + dir.file("nope") + " failed the file does not exist");
    EXPECT_TRUE(readFile(dir.file("dst")).empty());

    EXPECT_FALSE(DataDecompressor::uncompressDataFromFile(dir.file("nope"), dir.file("dst2"), &error));
    EXPECT_EQ(error.message, "Decompression of " + dir.file("nope") + " failed the file does not exist");
}

TEST(GzipCodecFiles, UncreatableDestinationFails) {
    support::TempDir dir;
    writeFile(dir.file("src"), sampleBytes(10));
    core::Error error;
    std::string destination = dir.file("no-such-folder/out.gz");
    EXPECT_FALSE(DataCompressor::compressDataFromFile(dir.file("src"), destination, &error));
    EXPECT_EQ(error.message, "Compression of " + dir.file("src") +
                                 " failed because we were to create a file at " + destination);
}

TEST(GzipCodecFiles, EmptySourceGivesAnEmptyDestination) {
    support::TempDir dir;
    writeFile(dir.file("empty"), {});
    core::Error error;
    EXPECT_TRUE(DataCompressor::compressDataFromFile(dir.file("empty"), dir.file("empty.gz"), &error));
    // A zero-byte file, not a gzip member holding no data, which would still have a header and a
    // trailer.
    EXPECT_TRUE(readFile(dir.file("empty.gz")).empty());
}

TEST(GzipCodecFiles, CorruptSourceFileFailsWithTheCodecError) {
    support::TempDir dir;
    core::Bytes compressed = *DataCompressor::compressData(sampleBytes(300000), nullptr);
    for (std::size_t i = 100; i < 200; ++i)
        compressed[i] ^= 0x33;
    writeFile(dir.file("bad.gz"), compressed);
    core::Error error;
    EXPECT_FALSE(DataDecompressor::uncompressDataFromFile(dir.file("bad.gz"), dir.file("out"), &error));
    EXPECT_EQ(error.message, "Decompression of data failed with code -3");
    // What was inflated before the fault is not left to pass for the body.
    EXPECT_FALSE(core::FileSystem::exists(dir.file("out")));
}

TEST(GzipCodec, InflatingOntoABodyAppendsOrLeavesItAsItWas) {
    const core::Bytes plain = core::bytesFromString(std::string(200000, 'p') + "end");
    const core::Bytes zipped = *DataCompressor::compressData(plain, nullptr);

    // Piece by piece onto bytes already there.
    auto decompressor = DataDecompressor::decompressor();
    core::Bytes body = core::bytesFromString("head:");
    for (std::size_t at = 0; at < zipped.size(); at += 100) {
        core::Error error;
        ASSERT_TRUE(decompressor->uncompressBytesAppending(
            zipped.data() + at, std::min<std::size_t>(100, zipped.size() - at), body, &error))
            << error.message;
    }
    EXPECT_EQ(body, core::bytesFromString("head:" + std::string(200000, 'p') + "end"));

    // An empty piece adds nothing; a piece past its limit and a corrupt one
    // fail and leave the body untouched.
    core::Bytes kept = core::bytesFromString("kept");
    // An empty piece counts as success here, and a null pointer is accepted with it, whereas
    // uncompressBytes gives no value for one.
    EXPECT_TRUE(DataDecompressor::decompressor()->uncompressBytesAppending(nullptr, 0, kept, nullptr));
    core::Error error;
    // Each attempt has a decompressor of its own, because a stream that has failed midway cannot
    // start on a new body.
    EXPECT_FALSE(DataDecompressor::decompressor()->uncompressBytesAppending(zipped.data(), zipped.size(),
                                                                            kept, &error, plain.size() - 1));
    EXPECT_EQ(error.code, 12);
    EXPECT_EQ(kept, core::bytesFromString("kept"));
    const core::Bytes corrupt = core::bytesFromString("this is not gzip");
    EXPECT_FALSE(DataDecompressor::decompressor()->uncompressBytesAppending(corrupt.data(), corrupt.size(),
                                                                            kept, &error));
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(kept, core::bytesFromString("kept"));
    // Exactly the limit fits.
    EXPECT_TRUE(DataDecompressor::decompressor()->uncompressBytesAppending(zipped.data(), zipped.size(), kept,
                                                                           &error, plain.size()));
    // The limit covers only the bytes added, not the four already there: 200003 are allowed and
    // the body ends with 200007.
    EXPECT_EQ(kept.size(), 4 + plain.size());
}
