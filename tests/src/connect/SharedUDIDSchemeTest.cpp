/*
 * Tests how apps on one phone come to share a single 40-digit hex identifier through numbered
 * pasteboard slots and each app's own user defaults. The fixture switches apps by moving the home
 * directory, while the pasteboard server keeps its slots across the switch. A test that asks for
 * the value picks a home first, seeds slots or defaults if it needs them, and then calls
 * valueWithError on a scheme object. The outcome is checked in the returned string and, depending
 * on the test, in the error, the slots and the defaults.
 */
#include "connect/SharedUDIDScheme.h"
#include "connect/MHASharedUDID.h"

#include "core/FileSystem.h"
#include "core/RandomSource.h"
#include "core/UserDefaults.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

using lirvo::SharedUDIDScheme;

// One phone (one pasteboard service) with apps that each have a home of
// their own; `use` makes one of them the running app.
class SharedUDIDSchemeTest : public ::testing::Test {
protected:
    // The pasteboard server and the random source are shared by the whole process, so both are put
    // in a known state here; the fixed seed makes the generated identifiers repeat from run to
    // run.
    void SetUp() override {
        device::PasteboardServer::resetForTesting();
        core::RandomSource::useSeed(54);
    }
    // Gives system randomness back, so that tests running later in the same process do not draw
    // from the seeded sequence.
    void TearDown() override {
        core::UserDefaults::resetStandardForTesting();
        device::PasteboardServer::resetForTesting();
        core::RandomSource::useSystem();
    }
    // The standard defaults are reset after the home has moved, so the next use of them belongs to
    // the new app and not to the previous one. The pasteboard is left alone on purpose: it is what
    // the two apps have in common.
    void use(const support::TempDir& home) {
        core::FileSystem::setHome(home.path());
        core::UserDefaults::resetStandardForTesting();
    }
    // Opens the board without creating it, so looking at a slot never claims it. A slot with no
    // board reads as a null value.
    static core::Value slot(int n) {
        auto board = device::Pasteboard::pasteboardWithName(SharedUDIDScheme::slotName(n), false);
        return board ? SharedUDIDScheme::getDictFromPasteboard(*board) : core::Value();
    }

    // No test advances this clock, so the opt-out time expected in the error text is simply the
    // moment at which the clock starts.
    support::ManualClock clock;
    // The first two are the homes of two apps; scratch holds the archive handed to Python and is
    // never a home.
    support::TempDir first, second, scratch;
};

TEST_F(SharedUDIDSchemeTest, FirstAppMakesTheIdentifierAndSecondAdoptsIt) {
    use(first);
    SharedUDIDScheme a;
    core::Error error;
    const std::string id = a.valueWithError(&error);
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{40}"))) << id;
    // The error is filled in on success too: domain and description are set, and the zero code is
    // what marks success.
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.domain, "org.SharedUDID");
    EXPECT_EQ(error.userInfo["description"].asString(), "SharedUDID succesfully retrieved");
    EXPECT_EQ(slot(0)["SharedUDID"].asString(), id);
    EXPECT_EQ(slot(0)["SharedUDID_slot"].asString(), "org.SharedUDID.slot.0");
    // A persistent board outlives the app that made it, which is what lets another app find the
    // identifier later.
    EXPECT_TRUE(device::Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false)->isPersistent());
    const core::Value stored = core::UserDefaults::standard().object("SharedUDID");
    EXPECT_EQ(stored["SharedUDID"].asString(), id);
    EXPECT_TRUE(stored["SharedUDID_createdTS"].isDate());

    // The same object answers again with the same value, and the description shows that it came
    // from its cache.
    EXPECT_EQ(a.valueWithError(&error), id);
    EXPECT_EQ(error.userInfo["description"].asString(), "SharedUDID in cache from first call");

    // The slot's item is a keyed archive another reader understands.
    const auto bytes = device::Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false)
                           ->dataForPasteboardType("org.SharedUDID");
    ASSERT_TRUE(bytes);
    {
        // The inner scope closes the stream, so the bytes are flushed before the Python process
        // opens the file.
        std::ofstream out(scratch.file("slot0"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    // The script follows the root reference from $top into $objects, then pairs NS.keys with
    // NS.objects and resolves each reference. The backslashes keep the shell from expanding
    // $objects and $top inside the double quotes.
    const std::string printed =
        support::runCommand("python3 -c \"import plistlib,sys,datetime; "
                            "a=plistlib.load(open(sys.argv[1],'rb')); o=a['\\$objects']; "
                            "top=o[a['\\$top']['root'].data]; d={o[k.data]:o[v.data] for k,v in "
                            "zip(top['NS.keys'],top['NS.objects'])}; "
                            "print(sorted(d)); print(type(d['SharedUDID_createdTS']['NS.time']).__name__, "
                            "d['SharedUDID'])\" " +
                            scratch.file("slot0"));
    EXPECT_EQ(printed,
              "['SharedUDID', 'SharedUDID_appUID', 'SharedUDID_createdTS', 'SharedUDID_slot']\nfloat " + id +
                  "\n");

    // The second app starts with no defaults of its own, finds the identifier in slot 0 and writes
    // a copy into slot 1, the next free one.
    use(second);
    SharedUDIDScheme b;
    EXPECT_EQ(b.valueWithError(&error), id);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(slot(1)["SharedUDID"].asString(), id);
    EXPECT_EQ(core::UserDefaults::standard().object("SharedUDID")["SharedUDID_slot"].asString(),
              "org.SharedUDID.slot.1");
}

TEST_F(SharedUDIDSchemeTest, OptingOutGivesZerosUntilOptingBackIn) {
    use(first);
    SharedUDIDScheme scheme;
    // A null error pointer is accepted. The identifier is kept to show below that opting out hides
    // it without discarding it.
    const std::string id = scheme.valueWithError(nullptr);
    scheme.setOptOut(true);
    core::Error error;
    EXPECT_EQ(scheme.valueWithError(&error), std::string(40, '0'));
    EXPECT_EQ(error.code, 1);
    EXPECT_NE(error.message.find("is opted-out from SharedUDID as of 2024-01-14 16:00:00 +0000"),
              std::string::npos);
    scheme.setOptOut(false);
    EXPECT_EQ(scheme.valueWithError(&error), id);
    EXPECT_EQ(error.code, 0);
}

TEST_F(SharedUDIDSchemeTest, LocalIdentifierAgainstAnotherMajorityIsCompromised) {
    use(first);
    const std::string majority(40, 'b');
    // Two slots agree on the b identifier, giving it two votes against the single local one.
    for (int n = 0; n < 2; ++n) {
        auto board = device::Pasteboard::pasteboardWithName(SharedUDIDScheme::slotName(n), true);
        SharedUDIDScheme::setDictForPasteboard(
            core::Value::dictionary({{"SharedUDID", core::Value(majority)}}), *board);
    }
    const std::string local(40, 'a');
    // Must come after use(), which resets the standard defaults. It makes the app look as if it
    // had stored its identifier on an earlier run.
    core::UserDefaults::standard().setObject("SharedUDID",
                                             core::Value::dictionary({{"SharedUDID", core::Value(local)}}));
    SharedUDIDScheme scheme;
    core::Error error;
    // The local identifier is still returned although the slots outvote it; code 2 is the sign of
    // the conflict.
    EXPECT_EQ(scheme.valueWithError(&error), local);
    EXPECT_EQ(error.code, 2);
    EXPECT_EQ(slot(2)["SharedUDID"].asString(), local); // took the first free slot
}

TEST_F(SharedUDIDSchemeTest, SlotWithForeignBytesIsFreeAndTiesGoToTheLowestSlot) {
    use(first);
    // Three bytes that are no keyed archive occupy the type the scheme reads. The slot counts as
    // free and is overwritten with the chosen identifier, as the last check shows.
    auto foreign = device::Pasteboard::pasteboardWithName(SharedUDIDScheme::slotName(0), true);
    foreign->setData(core::Bytes{'n', 'o', 't'}, "org.SharedUDID");
    // Slot 1 gets c and slot 2 gets d, one vote each, so the lower slot number decides for c.
    for (int n = 1; n <= 2; ++n) {
        auto board = device::Pasteboard::pasteboardWithName(SharedUDIDScheme::slotName(n), true);
        SharedUDIDScheme::setDictForPasteboard(
            core::Value::dictionary({{"SharedUDID", core::Value(std::string(40, n == 1 ? 'c' : 'd'))}}),
            *board);
    }
    SharedUDIDScheme scheme;
    EXPECT_EQ(scheme.valueWithError(nullptr), std::string(40, 'c'));
    EXPECT_EQ(slot(0)["SharedUDID"].asString(), std::string(40, 'c'));
}

TEST_F(SharedUDIDSchemeTest, FreshIdentifiersAreFortyLowerHexDigits) {
    // regex_match must match the whole string, so a 39- or 41-digit result would fail as well as
    // an upper-case one.
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(
            std::regex_match(SharedUDIDScheme::generateFreshSharedUDID(), std::regex("[0-9a-f]{40}")));
}

} // namespace
