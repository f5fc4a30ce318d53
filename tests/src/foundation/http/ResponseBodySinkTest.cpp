/*
 * Exercises the sink that takes a response body piece by piece and keeps it in memory, writes it
 * to download files or only inflates it for handing on. An attempt starts with beginAttempt; each
 * chunk then goes through prepare and on to keep or write, or keepRead does the reading itself.
 * endOfBody makes a body in memory final, while moveDownloadIntoPlace finishes a download. The
 * tests play the part of the request, so their loops show the order of calls the sink expects.
 * Failures are told apart by code: 8 for a file that cannot be written, 11 for corrupt gzip, 12
 * for a body over its limit.
 */
#include "foundation/http/ResponseBodySink.h"
#include "core/FileSystem.h"
#include "foundation/http/DataCompressor.h"
#include "support/TempDir.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace lirvo {
namespace {

using Destination = ResponseBodySink::Destination;

core::Bytes bytes(const std::string& text) {
    return core::bytesFromString(text);
}

core::Bytes gzip(const core::Bytes& plain) {
    return *DataCompressor::compressData(plain, nullptr);
}

// The largest 64-bit value, so the separate ceiling on inflated bytes cannot end a body here and
// only the limit under test decides.
constexpr std::uint64_t kNoInflatedCeiling = UINT64_MAX;

// Feeds a body in chunks the way the request does; false once a chunk fails.
bool feed(ResponseBodySink& sink, const core::Bytes& body, std::size_t chunk, Destination destination,
          bool inflating, std::uint64_t limit, ResponseBodySink::Chunk* failure = nullptr,
          core::Bytes* handedOn = nullptr) {
    for (std::size_t at = 0; at < body.size(); at += chunk) {
        // The last chunk is whatever is left: 100000 bytes in chunks of 4096 make 24 full ones and
        // a last one of 1696.
        std::size_t n = std::min(chunk, body.size() - at);
        ResponseBodySink::Chunk prepared =
            sink.prepare(body.data() + at, n, destination, inflating, limit, kNoInflatedCeiling);
        // A failed chunk ends the feed before keep is called, so none of its bytes are added by
        // that call.
        if (prepared.error) {
            if (failure)
                *failure = prepared;
            return false;
        }
        // For memory, keep gets the raw bytes together with the prepared chunk, which carries the
        // inflated pieces. For other destinations nothing is kept, and the pieces are gathered
        // only if the caller asked for them.
        if (destination == Destination::Memory)
            sink.keep(body.data() + at, n, prepared);
        else if (handedOn)
            for (const core::Bytes& piece : prepared.inflated)
                handedOn->insert(handedOn->end(), piece.begin(), piece.end());
    }
    return true;
}

TEST(ResponseBodySink, MemoryKeepsTheBodyUpToItsLimit) {
    const core::Bytes plain(100000, 'r');
    const core::Bytes zipped = gzip(plain);
    struct Case {
        std::string name;
        bool inflating;
        std::uint64_t limit;
        bool kept;
    };
    // The limit counts inflated bytes. 100000 equal bytes compress to far less than 99999, so the
    // last case fails only because of what they inflate to.
    for (const Case& c : std::vector<Case>{{"raw, exactly the limit", false, plain.size(), true},
                                           {"raw, one byte short", false, plain.size() - 1, false},
                                           {"inflated, exactly the limit", true, plain.size(), true},
                                           {"inflated, one byte short", true, plain.size() - 1, false}}) {
        SCOPED_TRACE(c.name);
        ResponseBodySink sink;
        sink.beginAttempt(true);
        ResponseBodySink::Chunk failure;
        bool fed = feed(sink, c.inflating ? zipped : plain, 4096, Destination::Memory, c.inflating, c.limit,
                        &failure);
        EXPECT_EQ(fed, c.kept);
        // One byte over the limit is enough to know that a body is too large, so the sink may hold
        // that byte but not the rest of an oversized body.
        EXPECT_LE(sink.peakBytesInMemory(), c.limit + 1);
        if (c.kept) {
            // A body inflated as it arrived is held in its plain form only, so even the raw body
            // is the plain text here.
            EXPECT_EQ(sink.rawBody(), plain);
        } else {
            EXPECT_TRUE(failure.tooLarge);
            EXPECT_EQ(failure.error->code, 12);
            EXPECT_EQ(failure.error->message, "The response body is larger than the " +
                                                  std::to_string(c.limit) +
                                                  " bytes the request may hold in memory");
        }
    }
}

TEST(ResponseBodySink, DataHandedOnIsInflatedAndNeitherKeptNorLimited) {
    const core::Bytes plain(300000, 'd');
    ResponseBodySink sink;
    sink.beginAttempt(true);
    core::Bytes handedOn;
    // The limit of 1024 is far below the 300000 inflated bytes, so applying it to this destination
    // would end the feed early.
    ASSERT_TRUE(feed(sink, gzip(plain), 1000, Destination::Delegate, true, 1024, nullptr, &handedOn));
    EXPECT_EQ(handedOn, plain);
    // Empty rather than missing: beginAttempt(true) set up a body in memory, and nothing was added
    // to it.
    EXPECT_EQ(sink.rawBody(), core::Bytes{});
    // A corrupt body fails with the codec's error, not the limit's.
    ResponseBodySink corrupt;
    ResponseBodySink::Chunk failure;
    // The 15 bytes fit into one chunk, so the very first prepare has to report the error.
    EXPECT_FALSE(feed(corrupt, bytes("not gzip at all"), 100, Destination::Delegate, true, 1024, &failure));
    EXPECT_FALSE(failure.tooLarge);
    EXPECT_EQ(failure.error->code, 11);
}

TEST(ResponseBodySink, AWaitingGzipBodyIsInflatedOnceAndKept) {
    const core::Bytes plain = bytes(std::string(50000, 'w'));
    ResponseBodySink sink;
    sink.setRawBody(gzip(plain));
    // The result is an optional error, so false means that the body was inflated. The limit equals
    // the plain size, which is still allowed.
    EXPECT_FALSE(sink.inflateKeptBody(plain.size()));
    EXPECT_EQ(sink.body(true, plain.size()), plain);
    EXPECT_EQ(sink.body(true, plain.size()), plain);
    EXPECT_EQ(sink.body(false, plain.size()), gzip(plain)); // the raw body stays compressed

    ResponseBodySink tooLarge;
    tooLarge.setRawBody(gzip(plain));
    // The plain body has 50000 bytes and 49999 are allowed. The failure is remembered, so the
    // larger limit in the later calls does not bring the body back.
    std::optional<core::Error> error = tooLarge.inflateKeptBody(plain.size() - 1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 12);
    EXPECT_FALSE(tooLarge.body(true, plain.size()));      // kept as it came out: no body
    EXPECT_FALSE(tooLarge.inflateKeptBody(plain.size())); // and not inflated again

    ResponseBodySink corrupt;
    corrupt.setRawBody(bytes("this is not gzip"));
    // Unlike a body that is too large, corrupt gzip gives no error here; a caller notices it only
    // by the missing body.
    EXPECT_FALSE(corrupt.inflateKeptBody(1000)); // no body, no error
    EXPECT_FALSE(corrupt.body(true, 1000));
    ResponseBodySink empty;
    empty.setRawBody({});
    // Zero bytes are no valid gzip stream, yet an empty body has to come back as empty and not as
    // missing.
    EXPECT_EQ(empty.body(true, 1000), core::Bytes{});
}

TEST(ResponseBodySink, DownloadsGoIntoPlaceWhateverTheirEncoding) {
    support::TempHome home;
    support::TempDir dir;
    const core::Bytes plain = bytes(std::string(200000, 'f') + "end");
    const core::Bytes zipped = gzip(plain);
    struct Case {
        std::string name;
        bool compressed;
        bool inflating;
    };
    for (const Case& c : std::vector<Case>{{"plain", false, false},
                                           {"gzip, inflated at the end", true, false},
                                           {"gzip, inflated as it arrives", true, true}}) {
        SCOPED_TRACE(c.name);
        // The empty temporary path is filled in by the sink, so the same paths object has to go to
        // every later call.
        ResponseBodySink::DownloadPaths paths{dir.file("hotel.bin"), "", ""};
        // A file already at the destination has to be replaced by the download, not stop it.
        ASSERT_TRUE(core::FileSystem::writeAtomically(paths.destination, bytes("older file")));
        ResponseBodySink sink;
        sink.beginAttempt(false);
        EXPECT_FALSE(sink.hasRawBody());
        const core::Bytes& wire = c.compressed ? zipped : plain;
        for (std::size_t at = 0; at < wire.size(); at += 16384) {
            std::size_t n = std::min<std::size_t>(16384, wire.size() - at);
            // The memory limit is only 10 bytes, and prepare still succeeds because it does not
            // apply to downloads.
            ResponseBodySink::Chunk prepared =
                sink.prepare(wire.data() + at, n, Destination::File, c.inflating, 10, kNoInflatedCeiling);
            ASSERT_FALSE(prepared.error);
            if (!sink.filesAreOpen())
                sink.openFiles(paths, false, c.inflating);
            // The bytes from the wire are passed in every case. Inflated pieces come along only
            // when inflating on arrival and go to a second temporary file.
            ASSERT_FALSE(sink.write(wire.data() + at, n, c.inflating ? &prepared.inflated : nullptr, paths));
        }
        EXPECT_FALSE(paths.temporary.empty()); // made up, in the temporary folder
        EXPECT_EQ(paths.temporaryUncompressed.empty(), !c.inflating);
        sink.endOfBody();
        // Copied first, because moving a plain download into place clears the path in the struct.
        std::string temporary = paths.temporary;
        // The third argument asks for inflation at the end. It is true for the plain case as well,
        // where it changes nothing because the download is not compressed.
        ASSERT_FALSE(sink.moveDownloadIntoPlace(paths, c.compressed, !c.inflating, kNoInflatedCeiling));
        EXPECT_EQ(core::FileSystem::readFile(paths.destination), plain);
        EXPECT_TRUE(paths.temporaryUncompressed.empty());
        // A compressed download's own file is the request's to remove.
        EXPECT_EQ(paths.temporary.empty(), !c.compressed);
        EXPECT_EQ(core::FileSystem::exists(temporary), c.compressed);
        // Only inflating on arrival holds body bytes in memory; the other two cases leave the peak
        // at 0.
        EXPECT_EQ(sink.peakBytesInMemory() > 0, c.inflating);
    }
}

TEST(ResponseBodySink, APartialDownloadIsAppendedToOrStartedOver) {
    support::TempDir dir;
    for (bool append : {true, false}) {
        SCOPED_TRACE(append ? "resumed" : "sent whole again");
        ResponseBodySink::DownloadPaths paths{dir.file("hotel.zip"), dir.file("hotel.part"), ""};
        // The partial file exists in both cases. Without starting over, the second one would end
        // as "first half,first half,second half".
        ASSERT_TRUE(core::FileSystem::writeAtomically(paths.temporary, bytes("first half,")));
        ResponseBodySink sink;
        sink.beginAttempt(false);
        core::Bytes rest = bytes(append ? "second half" : "first half,second half");
        sink.openFiles(paths, append, false);
        ASSERT_FALSE(sink.write(rest.data(), rest.size(), nullptr, paths));
        // No endOfBody comes before this, so the move itself has to see to it that all written
        // bytes are in the file.
        ASSERT_FALSE(sink.moveDownloadIntoPlace(paths, false, true, kNoInflatedCeiling));
        EXPECT_EQ(core::FileSystem::readFile(paths.destination), bytes("first half,second half"));
    }
}

TEST(ResponseBodySink, StoppingDropsWhatIsNotComplete) {
    support::TempDir dir;
    ResponseBodySink memory;
    memory.beginAttempt(true);
    core::Bytes part = bytes("part");
    memory.keep(part.data(), part.size(), {});
    // The first argument says whether the body is complete. The result says whether download files
    // were in use, which is false for a body in memory.
    EXPECT_FALSE(memory.stopAttempt(true, {}));
    EXPECT_EQ(memory.rawBody(), part); // complete: kept
    EXPECT_FALSE(memory.stopAttempt(false, {}));
    EXPECT_FALSE(memory.rawBody()); // not complete: gone

    ResponseBodySink file;
    file.beginAttempt(false);
    ResponseBodySink::DownloadPaths paths{dir.file("d"), dir.file("d.part"), ""};
    file.openFiles(paths, false, false);
    EXPECT_TRUE(file.filesAreOpen());
    EXPECT_TRUE(file.stopAttempt(false, paths)); // the request removes the files
    EXPECT_FALSE(file.filesAreOpen());

    // A file that cannot be written names itself.
    ResponseBodySink broken;
    ResponseBodySink::DownloadPaths nowhere{dir.file("x"), dir.file("no/such/folder/x.part"), ""};
    broken.openFiles(nowhere, false, false);
    // The folder does not exist, and the failure is picked up here, at the first write, rather
    // than from openFiles.
    std::optional<core::Error> error = broken.write(part.data(), part.size(), nullptr, nowhere);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 8);
    EXPECT_EQ(error->message, "Failed to write to file at path '" + nowhere.temporary + "'");
}

} // namespace
} // namespace lirvo

namespace lirvo {
namespace {

// A source of raw bytes for keepRead, handing out at most what is asked.
struct Source {
    core::Bytes bytes;
    std::size_t at{0};
    // The reader refers to this Source, which has to outlive it. The position lives in the Source
    // too, so a reader made for each call carries on where the last one stopped.
    ResponseBodySink::Reader reader() {
        return [this](core::Bytes& into, std::size_t length) -> ssize_t {
            // Once all bytes are handed out this is 0, the count that ends the reading loops.
            std::size_t n = std::min(length, bytes.size() - at);
            into.insert(into.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
            at += n;
            return static_cast<ssize_t>(n);
        };
    }
};

TEST(ResponseBodySink, ReadingOntoTheBodyStopsOneBytePastItsLimit) {
    const core::Bytes plain(100000, 'k');
    for (std::uint64_t limit : {std::uint64_t{100000}, std::uint64_t{99999}, std::uint64_t{0}}) {
        // The announced size must change neither the outcome nor the peak: 100000 bytes announced
        // against a limit of 0 may still put at most one byte in memory.
        for (std::uint64_t announced : {std::uint64_t{0}, std::uint64_t{100000}}) {
            SCOPED_TRACE(std::to_string(limit) + " bytes allowed, " + std::to_string(announced) +
                         " announced");
            ResponseBodySink sink;
            sink.beginAttempt(true);
            Source source{plain};
            ResponseBodySink::Chunk chunk;
            ssize_t count = 0;
            do {
                chunk = sink.keepRead(source.reader(), 4096, announced, 0, limit, &count);
            } while (!chunk.error && count > 0);
            EXPECT_LE(sink.peakBytesInMemory(), limit + 1);
            // At exactly the limit, the read that finds the end must not be taken for a body that
            // is too large.
            if (limit >= plain.size()) {
                EXPECT_FALSE(chunk.error);
                sink.endOfBody();
                EXPECT_EQ(sink.rawBody(), plain);
            } else {
                ASSERT_TRUE(chunk.error);
                EXPECT_TRUE(chunk.tooLarge);
                EXPECT_EQ(chunk.error->code, 12);
            }
        }
    }
    // The reader's failure is passed on as it is.
    ResponseBodySink sink;
    sink.beginAttempt(true);
    ssize_t count = 0;
    ResponseBodySink::Chunk chunk =
        sink.keepRead([](core::Bytes&, std::size_t) -> ssize_t { return -1; }, 4096, 0, 0, 100, &count);
    // A failed read shows only in the count, while the chunk carries no error, so a caller has to
    // check both.
    EXPECT_EQ(count, -1);
    EXPECT_FALSE(chunk.error);
}

TEST(ResponseBodySink, AUtf8BodyIsCheckedAsItArrives) {
    std::string text;
    // Each line mixes characters of one, two, three and four bytes, so the chunk sizes below cut
    // through some of them.
    for (int i = 0; i < 3000; ++i)
        text += "湖滨 café 😀 " + std::to_string(i) + "\n";
    const core::Bytes good = bytes(text);
    core::Bytes brokenInside = good;
    // 0xFF occurs nowhere in valid UTF-8, so the text is broken whatever character the middle
    // falls on.
    brokenInside[brokenInside.size() / 2] = 0xFF;
    // 0xE4 starts a sequence of three bytes and 0xB8 may follow it, so nothing is wrong until the
    // body ends without the third.
    core::Bytes cutShort = good;
    cutShort.push_back(0xE4); // a sequence begun at the very end and never finished
    cutShort.push_back(0xB8);

    enum class Way { Kept, ReadOnto, Inflated };
    struct Case {
        std::string name;
        const core::Bytes* body;
        Way way;
        std::size_t chunk;
        bool checks;
        bool known;
    };
    for (const Case& c :
         std::vector<Case>{{"kept a byte at a time", &good, Way::Kept, 1, true, true},
                           {"kept in pieces that split characters", &good, Way::Kept, 4093, true, true},
                           {"read onto the body", &good, Way::ReadOnto, 5000, true, true},
                           {"inflated as it arrives", &good, Way::Inflated, 700, true, true},
                           {"not UTF-8 in the middle", &brokenInside, Way::ReadOnto, 5000, true, false},
                           {"ending inside a character", &cutShort, Way::Kept, 4093, true, false},
                           {"a head that does not say UTF-8", &good, Way::ReadOnto, 5000, false, false}}) {
        SCOPED_TRACE(c.name);
        ResponseBodySink sink;
        sink.beginAttempt(true);
        sink.setChecksUtf8(c.checks);
        if (c.way == Way::Kept) {
            ASSERT_TRUE(feed(sink, *c.body, c.chunk, Destination::Memory, false, 1 << 30));
        } else if (c.way == Way::Inflated) {
            // The chunk size cuts the compressed bytes here, while the check has to follow the
            // inflated text.
            ASSERT_TRUE(feed(sink, gzip(*c.body), c.chunk, Destination::Memory, true, 1 << 30));
        } else {
            Source source{*c.body};
            ssize_t count = 0;
            do {
                // The returned chunk is not looked at; an error would show below as a body that
                // differs.
                sink.keepRead(source.reader(), c.chunk, 0, 0, 1 << 30, &count);
            } while (count > 0);
        }
        // Not while it grows (a reader then holds a copy), only once it has ended.
        EXPECT_FALSE(sink.isKnownUtf8(*sink.rawBody()));
        sink.endOfBody();
        std::optional<SharedBytes> body = sink.rawBody();
        EXPECT_EQ(body, *c.body);
        EXPECT_EQ(sink.isKnownUtf8(*body), c.known);
        // Equal bytes held elsewhere were not checked here.
        EXPECT_FALSE(sink.isKnownUtf8(SharedBytes(core::Bytes(*c.body))));
    }

    // Neither is a body from the response cache, nor the next attempt's.
    ResponseBodySink sink;
    sink.beginAttempt(true);
    sink.setChecksUtf8(true);
    sink.setRawBody(good);
    EXPECT_FALSE(sink.isKnownUtf8(*sink.rawBody()));
    // The check has to be asked for after each beginAttempt: the earlier setting no longer counts,
    // so even valid text stays unknown.
    sink.beginAttempt(true);
    sink.keep(good.data(), good.size(), {});
    sink.endOfBody();
    EXPECT_FALSE(sink.isKnownUtf8(*sink.rawBody()));
}

TEST(ResponseBodySink, AFinishedBodyIsSharedAndAGrowingOneCopied) {
    ResponseBodySink sink;
    sink.beginAttempt(true);
    core::Bytes first = bytes("first ");
    sink.keep(first.data(), first.size(), {});

    // While it grows, a reader gets what has come so far, and it stays so.
    std::optional<SharedBytes> early = sink.rawBody();
    core::Bytes second = bytes("second");
    sink.keep(second.data(), second.size(), {});
    EXPECT_EQ(early, bytes("first "));
    EXPECT_FALSE(early->sharesBufferWith(*sink.rawBody()));

    // Once ended, every reader shares the one buffer.
    sink.endOfBody();
    std::optional<SharedBytes> a = sink.rawBody();
    // Asked for without inflating, body hands out the same buffer as rawBody and makes no copy of
    // its own.
    std::optional<SharedBytes> b = sink.body(false, 1000);
    EXPECT_EQ(a, bytes("first second"));
    EXPECT_TRUE(a->sharesBufferWith(*b));

    // A new attempt, or bytes after the end, never change what readers hold.
    core::Bytes more = bytes(" more");
    // Two readers hold the finished buffer by now, so the sink has to add these bytes to a buffer
    // of its own.
    sink.keep(more.data(), more.size(), {});
    EXPECT_EQ(a, bytes("first second"));
    EXPECT_EQ(sink.rawBody(), bytes("first second more"));
    sink.beginAttempt(true);
    EXPECT_EQ(sink.rawBody(), core::Bytes());
    EXPECT_EQ(a, bytes("first second"));

    // A body from the response cache is final at once.
    sink.setRawBody(bytes("cached"));
    EXPECT_TRUE(sink.rawBody()->sharesBufferWith(*sink.rawBody()));
    EXPECT_EQ(sink.rawBody(), bytes("cached"));
}

TEST(ResponseBodySink, AWaitingGzipBodyAskedForEarlyIsInflatedWholeAtTheEnd) {
    const core::Bytes plain(50000, 'w');
    const core::Bytes zipped = gzip(plain);
    ResponseBodySink sink;
    sink.beginAttempt(true);
    const std::size_t half = zipped.size() / 2;
    // Fed without inflating, so the sink holds the first half of the gzip stream as it came.
    ASSERT_TRUE(feed(sink, core::Bytes(zipped.begin(), zipped.begin() + static_cast<std::ptrdiff_t>(half)),
                     1000, Destination::Memory, false, 1 << 20));
    // Half a body inflates to part of it (or nothing); that is not the body.
    std::optional<SharedBytes> early = sink.body(true, 1 << 20);
    EXPECT_TRUE(!early || early->size() < plain.size());
    core::Bytes rest(zipped.begin() + static_cast<std::ptrdiff_t>(half), zipped.end());
    // These bytes have to make the sink forget what it inflated early; otherwise the shortened
    // text would be returned as the whole body below.
    sink.keep(rest.data(), rest.size(), {});
    sink.endOfBody();
    EXPECT_FALSE(sink.inflateKeptBody(1 << 20));
    std::optional<SharedBytes> whole = sink.body(true, 1 << 20);
    EXPECT_EQ(whole, plain);
    EXPECT_TRUE(whole->sharesBufferWith(*sink.body(true, 1 << 20))); // inflated once, then shared
}

} // namespace
} // namespace lirvo
