/*
 * Checks pasteboards through Pasteboard handles and through the PasteboardServer that holds their
 * content. The server in use and the acting application are shared by the whole process, so the
 * fixture puts an in-memory server in place around each test. Tests of kept boards then call
 * useFolder on a temporary folder, write, and call useFolder again on the same path to play a
 * restart that loads from disk. Python scripts read the PNG and the kept records, so the stored
 * bytes are judged by a reader other than the code that wrote them.
 */
#include "device/Pasteboard.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "device/ActingApplication.h"
#include "device/PasteboardServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

using core::Bytes;
using core::bytesFromString;
using device::ActingApplication;
using device::Pasteboard;
using device::PasteboardItem;
using device::PasteboardServer;

namespace {

// The reset after a test matters as much as the one before: a test's TempDir leaves scope before
// TearDown runs, and the server must not stay bound to that folder.
class PasteboardTest : public ::testing::Test {
protected:
    void SetUp() override { PasteboardServer::useMemory(); }
    void TearDown() override { PasteboardServer::useMemory(); }
};

// The text ends at its first NUL, so contents with a zero byte are built as a Bytes list instead,
// as in the restart test.
Bytes bytes(const char* text) {
    return bytesFromString(text);
}

} // namespace

TEST_F(PasteboardTest, NamedBoardsAreMadeOnlyWhenAsked) {
    // A missing name without create gives null, not an empty board; an empty name is refused even
    // with create.
    EXPECT_EQ(Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false), nullptr);
    EXPECT_EQ(Pasteboard::pasteboardWithName("", true), nullptr);

    auto made = Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name(), "org.SharedUDID.slot.0");
    EXPECT_FALSE(made->isPersistent());
    EXPECT_EQ(made->numberOfItems(), 0u);

    // Asking again, with or without create, finds the same board.
    made->setData(bytes("x"), "org.SharedUDID");
    // The bytes were written through the first handle and are read through a second one, so
    // content belongs to the board and not to the handle.
    auto again = Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->dataForPasteboardType("org.SharedUDID"), bytes("x"));

    // The general board's name gives the general board.
    auto general = Pasteboard::pasteboardWithName(Pasteboard::kGeneralPasteboardName, false);
    // Found with create false and with no earlier use in this test, so callers need not make the
    // general board. Unlike a new named board it is persistent from the start.
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->isPersistent());
}

TEST_F(PasteboardTest, ItemsAndTypes) {
    auto board = Pasteboard::pasteboardWithName("robinsdk_request_X", true);

    // setItems keeps the order; the first item holding a type answers.
    board->setItems({
        PasteboardItem{{"transferObject", bytes("one")}},
        PasteboardItem{{"userInfo", bytes("two")}, {"transferObject", bytes("not me")}},
        PasteboardItem{{"sdkVersion", bytes("2.2")}},
    });
    EXPECT_EQ(board->numberOfItems(), 3u);
    EXPECT_EQ(board->dataForPasteboardType("transferObject"), bytes("one"));
    // The first item has no userInfo, so the lookup goes on to the second. That item's own
    // transferObject stays hidden behind the "one" of the first item.
    EXPECT_EQ(board->dataForPasteboardType("userInfo"), bytes("two"));
    EXPECT_EQ(board->dataForPasteboardType("app"), std::nullopt);
    // Only the first item's types are listed: userInfo and sdkVersion can be read by name but do
    // not show up here.
    EXPECT_EQ(board->pasteboardTypes(), std::vector<std::string>{"transferObject"});

    // setData replaces every item by one.
    board->setData(bytes("content"), "content");
    ASSERT_EQ(board->numberOfItems(), 1u);
    EXPECT_EQ(board->dataForPasteboardType("transferObject"), std::nullopt);
    EXPECT_EQ(board->dataForPasteboardType("content"), bytes("content"));

    // A type given twice in one item keeps its first place and its last bytes.
    board->setItems({PasteboardItem{{"a", bytes("1")}, {"b", bytes("2")}, {"a", bytes("3")}}});
    // Asserted, not expected, because the next line indexes the first item.
    ASSERT_EQ(board->items().size(), 1u);
    // The third pair overwrites the bytes of the first, so a:1, b:2, a:3 is stored as a:3, b:2.
    // The comparison covers the order too.
    EXPECT_EQ(board->items()[0], (PasteboardItem{{"a", bytes("3")}, {"b", bytes("2")}}));

    // No items: empty.
    const auto before = board->changeCount();
    board->setItems({});
    EXPECT_EQ(board->numberOfItems(), 0u);
    EXPECT_EQ(board->dataForPasteboardType("a"), std::nullopt);
    // Emptying a board counts as a change. The check asks only for a greater count, so it does not
    // fix the size of the step.
    EXPECT_GT(board->changeCount(), before);
}

TEST_F(PasteboardTest, ClearingKeepsTheTypeRemovingDropsTheBoard) {
    auto board = Pasteboard::pasteboardWithName("com.heron.mkite.api.apiMessage", true);
    board->setData(bytes("archive"), "com.heron.mkite.api.apiMessage");

    // A clear is empty data: the type is still there.
    board->setData({}, "com.heron.mkite.api.apiMessage");
    // An empty Bytes and nullopt are different answers: the first says the type is there with no
    // data, the second that no item has the type.
    EXPECT_EQ(board->dataForPasteboardType("com.heron.mkite.api.apiMessage"), Bytes());
    EXPECT_EQ(board->numberOfItems(), 1u);

    // Removing takes the board and its content; a handle still held reads and writes nothing.
    Pasteboard::removePasteboardWithName("com.heron.mkite.api.apiMessage");
    EXPECT_EQ(Pasteboard::pasteboardWithName("com.heron.mkite.api.apiMessage", false), nullptr);
    EXPECT_EQ(board->dataForPasteboardType("com.heron.mkite.api.apiMessage"), std::nullopt);
    // The capture must exist before the late write, since that write is what logs the message.
    core::Log::Capture log;
    board->setData(bytes("late"), "late");
    EXPECT_EQ(board->numberOfItems(), 0u);
    EXPECT_TRUE(log.contains("was removed"));
    // The write through the old handle did not bring the board back under its name.
    EXPECT_EQ(Pasteboard::pasteboardWithName("com.heron.mkite.api.apiMessage", false), nullptr);

    // Made again, it starts empty.
    auto fresh = Pasteboard::pasteboardWithName("com.heron.mkite.api.apiMessage", true);
    EXPECT_EQ(fresh->numberOfItems(), 0u);

    // Removing a missing board or the general board does nothing.
    Pasteboard::removePasteboardWithName("no such board");
    // Some content is needed first, or a removal that emptied the general board would go
    // unnoticed.
    Pasteboard::generalPasteboard()->setString("copied");
    Pasteboard::removePasteboardWithName(Pasteboard::kGeneralPasteboardName);
    EXPECT_EQ(Pasteboard::generalPasteboard()->string(), "copied");
}

TEST_F(PasteboardTest, UniqueNamesDifferAndBelongToTheirApp) {
    auto first = Pasteboard::pasteboardWithUniqueName();
    auto second = Pasteboard::pasteboardWithUniqueName();
    EXPECT_NE(first->name(), second->name());
    EXPECT_FALSE(first->name().empty());
    // A generated name works like a chosen one: the board is found by it without create.
    EXPECT_EQ(Pasteboard::pasteboardWithName(first->name(), false)->name(), first->name());
    EXPECT_FALSE(first->isPersistent());
}

TEST_F(PasteboardTest, AppsWritingTheGeneralBoardDisplaceEachOther) {
    Pasteboard::generalPasteboard()->setString("what the user copied");
    {
        // Writes inside this block are made as com.heron.kite; when the block ends, the test acts
        // as it did before.
        ActingApplication::Scope kite("com.heron.kite");
        Pasteboard::generalPasteboard()->setData(bytes("record"), "com.heron.heron100392817");
    }
    auto general = Pasteboard::generalPasteboard();
    // The app's setData replaced all the items, so the user's text is gone and a reader gets
    // nullopt, not the older string.
    EXPECT_EQ(general->string(), std::nullopt);
    EXPECT_EQ(general->dataForPasteboardType("com.heron.heron100392817"), bytes("record"));
    general->setString("按键");
    EXPECT_EQ(general->string(), "按键");
    // setString replaces the whole content as well: the app's record type is no longer listed, and
    // the text sits under the plain text type alone.
    EXPECT_EQ(general->pasteboardTypes(), std::vector<std::string>{Pasteboard::kUTF8PlainTextType});
}

TEST_F(PasteboardTest, PicturesGoAsPng) {
    // Red, green and blue differ, so exchanging any two of them would change the pixel that python
    // prints.
    auto bitmap = imaging::Bitmap::filled(3, 2, 255, 136, 0, 255);
    ASSERT_TRUE(bitmap);
    auto general = Pasteboard::generalPasteboard();
    general->setImage(*bitmap);
    std::optional<Bytes> png = general->imageData();
    ASSERT_TRUE(png);
    EXPECT_EQ(general->pasteboardTypes(), std::vector<std::string>{Pasteboard::kPNGType});

    // python reads the PNG back: its size and its first pixel.
    support::TempDir dir;
    // The stream is a temporary, so it is flushed and closed at the end of the statement, before
    // python opens the file. Binary mode keeps the bytes as they are.
    std::ofstream(dir.file("p.png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    // Chunks start after the 8-byte signature; each is a 4-byte length, a 4-byte kind, the body
    // and a 4-byte checksum, hence the step of 12 + length. IDAT bodies are joined before
    // inflating because one stream may be split over several chunks. Two rows of one filter byte
    // and three 4-byte pixels make 26 bytes. The first pixel has no neighbour to the left or
    // above, so each of the filters 0 to 4 leaves its bytes unchanged.
    std::ofstream(dir.file("read.py")) << R"(import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, header = 8, b'', None
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR': header = struct.unpack('>IIBB', body[:10])
    if kind == b'IDAT': idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
assert raw[0] <= 4 and len(raw) == 2 * (1 + 3 * 4)
print(header[0], header[1], header[2], header[3], raw[1], raw[2], raw[3], raw[4])
)";
    // Starts as a failure, so a command that never sets the status cannot pass the check for 0.
    int status = -1;
    std::string out =
        support::runCommand("python3 '" + dir.file("read.py") + "' '" + dir.file("p.png") + "'", &status);
    EXPECT_EQ(status, 0);
    // 3 x 2, 8-bit RGBA (colour type 6); the first pixel (whatever the row's filter) 255 136 0 255.
    EXPECT_EQ(out, "3 2 8 6 255 136 0 255\n");
}

TEST_F(PasteboardTest, AnAppsBoardsGoWithItUnlessPersistent) {
    auto server = PasteboardServer::shared();
    std::shared_ptr<Pasteboard> mine;
    std::shared_ptr<Pasteboard> kept;
    {
        // Boards made in this block belong to com.robin.app. The handles are declared outside it,
        // so they outlive the block.
        ActingApplication::Scope robin("com.robin.app");
        mine = Pasteboard::pasteboardWithName("robin.scratch", true);
        kept = Pasteboard::pasteboardWithName("robinsdk_registed_apps", true);
        kept->setPersistent(true);
        // The handle is dropped at once, yet the board stays in the server and is counted below.
        Pasteboard::pasteboardWithUniqueName()->setString("x");
    }
    auto clients = Pasteboard::pasteboardWithName("client.scratch", true);
    // Four boards: robin.scratch, robinsdk_registed_apps, the one with the unique name and
    // client.scratch. The general board, unused here, is not among them.
    EXPECT_EQ(server->snapshot().size(), 4u);

    // Takes the app's two boards that are not persistent. The kept one stays, and so does
    // client.scratch, which was made outside the app's scope.
    server->applicationDidEnd("com.robin.app");
    EXPECT_EQ(Pasteboard::pasteboardWithName("robin.scratch", false), nullptr);
    EXPECT_NE(Pasteboard::pasteboardWithName("robinsdk_registed_apps", false), nullptr);
    EXPECT_NE(Pasteboard::pasteboardWithName("client.scratch", false), nullptr);
    std::vector<std::string> names;
    for (const auto& board : server->snapshot())
        names.push_back(board.name);
    // The full list also proves that the uniquely named board went, though its name was not saved.
    // The order is that of making: client.scratch comes last although it sorts first.
    EXPECT_EQ(names, (std::vector<std::string>{"robinsdk_registed_apps", "client.scratch"}));
}

// The folder keeps the general board and the persistent ones across a restart
// of the phone (a fresh service over the same folder).
TEST_F(PasteboardTest, PersistentBoardsOutliveARestart) {
    support::TempDir world;
    // Must come before any board is made, because the boards made next have to belong to the
    // server that writes to this folder.
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    Pasteboard::generalPasteboard()->setString("剪贴板 text");
    auto slot = Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", true);
    slot->setPersistent(true);
    // Types become file names, so the awkward ones are tried: an empty type is stored as "%" and
    // second/type as second%2Ftype. The bytes 0 and 255 show that contents are not treated as
    // text.
    slot->setItems({PasteboardItem{{"org.SharedUDID", bytes("slot bytes")}, {"", bytes("no type")}},
                    PasteboardItem{{"second/type", Bytes{0, 1, 2, 255}}}});
    auto passing = Pasteboard::pasteboardWithName("finch_data", true);
    passing->setData(bytes("gone"), "content");
    // Kept at first and then released. The script lists each entry of the folder, names with a
    // leading dot included, so the record must be gone from disk and not merely ignored on
    // loading.
    auto dropped = Pasteboard::pasteboardWithName(".hidden", true);
    dropped->setPersistent(true);
    dropped->setString("then not");
    dropped->setPersistent(false);

    // python finds the items by the documented layout.
    support::TempDir dir;
    // Rebuilds each path as board, generation, item index and type, with names percent-encoded:
    // the second item of slot 0 is org.SharedUDID.slot.0/2/1/second%2Ftype. A folder name that
    // does not decode to the recorded name, or a missing file, ends the script with an error and
    // so a status other than 0.
    std::ofstream(dir.file("read.py")) << R"(import os, plistlib, sys, urllib.parse
root = os.path.join(sys.argv[1], 'Pasteboards')
for entry in sorted(os.listdir(root)):
    info = plistlib.load(open(os.path.join(root, entry, 'Board.plist'), 'rb'))
    assert urllib.parse.unquote(entry) == info['name']
    for index, types in enumerate(info['items']):
        for kind in types:
            path = os.path.join(root, entry, str(info['generation']), str(index), urllib.parse.quote(kind, safe='-_.') or '%')
            print(info['name'], info['general'], index, repr(kind), open(path, 'rb').read())
)";
    int status = -1;
    const std::string out =
        support::runCommand("python3 '" + dir.file("read.py") + "' '" + world.path() + "'", &status);
    EXPECT_EQ(status, 0) << out;
    // Entries are sorted, so com.apple comes before org. The three Chinese characters take three
    // UTF-8 bytes each, nine escapes before " text".
    EXPECT_EQ(out, "com.apple.UIKit.pboard.general True 0 'public.utf8-plain-text' "
                   "b'\\xe5\\x89\\xaa\\xe8\\xb4\\xb4\\xe6\\x9d\\xbf text'\n"
                   "org.SharedUDID.slot.0 False 0 'org.SharedUDID' b'slot bytes'\n"
                   "org.SharedUDID.slot.0 False 0 '' b'no type'\n"
                   "org.SharedUDID.slot.0 False 1 'second/type' b'\\x00\\x01\\x02\\xff'\n");

    // The phone restarts.
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    EXPECT_EQ(Pasteboard::generalPasteboard()->string(), "剪贴板 text");
    auto again = Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->isPersistent());
    // Whole items are compared, so the order of items, the empty type and the one with a slash all
    // have to match.
    EXPECT_EQ(again->items(), slot->items());
    EXPECT_EQ(Pasteboard::pasteboardWithName("finch_data", false), nullptr);
    EXPECT_EQ(Pasteboard::pasteboardWithName(".hidden", false), nullptr);

    // Changes go on being kept: one generation folder at a time.
    again->setData(bytes("new"), "org.SharedUDID");
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    EXPECT_EQ(Pasteboard::pasteboardWithName("org.SharedUDID.slot.0", false)
                  ->dataForPasteboardType("org.SharedUDID"),
              bytes("new"));
    auto folders = core::FileSystem::contentsOfDirectory(world.path() + "/Pasteboards/org.SharedUDID.slot.0");
    ASSERT_TRUE(folders);
    // setPersistent saved generation 1, setItems 2 and the setData after the restart 3. Numbering
    // went on from the loaded record, and the folders 1 and 2 were removed.
    EXPECT_EQ(*folders, (std::vector<std::string>{"3", "Board.plist"}));
}

TEST_F(PasteboardTest, ADamagedKeptBoardIsLeftOut) {
    support::TempDir world;
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    auto good = Pasteboard::pasteboardWithName("good", true);
    good->setPersistent(true);
    good->setString("fine");
    auto bad = Pasteboard::pasteboardWithName("bad", true);
    bad->setPersistent(true);
    bad->setString("soon missing");
    // Generation 2, because setPersistent saved the empty board as 1 and setString saved again; 0
    // is the index of the single item.
    const std::string itemFile = world.path() + "/Pasteboards/bad/2/0/public.utf8-plain-text";
    ASSERT_TRUE(core::FileSystem::exists(itemFile));
    // The record still names this type, so the board can no longer be loaded whole.
    core::FileSystem::removeItem(itemFile);
    // A plain file where a board's folder is expected must be reported, not stop the loading.
    std::ofstream(world.path() + "/Pasteboards/junk") << "not a board";

    // Damage is reported while the folder is loaded, so the capture has to start before useFolder.
    core::Log::Capture log;
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    // One damaged board does not take its neighbours with it.
    EXPECT_EQ(Pasteboard::pasteboardWithName("good", false)->string(), "fine");
    EXPECT_EQ(Pasteboard::pasteboardWithName("bad", false), nullptr);
    EXPECT_TRUE(log.contains("the kept pasteboard bad is damaged"));
    EXPECT_TRUE(log.contains("the kept pasteboard junk is damaged"));
}

// A record holding what only a binary property list carries (a control
// character in the owner, the name or a type) could never be written back as
// the XML the folder keeps: it is left out like a damaged one, so the app's
// next write is kept instead of being refused at every save.
TEST_F(PasteboardTest, AKeptBoardItCannotWriteBackIsLeftOut) {
    const std::string general = PasteboardServer::kGeneralPasteboardName;
    const std::string textType = "public.utf8-plain-text";
    // One way to spoil a kept record. The edit gets the record as read from Board.plist and may
    // also move files, so that names on disk still agree with the record. It returns void because
    // ASSERT_TRUE can only be used in such a function.
    struct Case {
        const char* what;
        std::string board;
        // Edits the kept record (and its files) in the board's folder.
        std::function<void(core::Value& info, const std::string& folder)> edit;
    };
    const std::vector<Case> cases = {
        {"owner of the general board", general,
         [](core::Value& info, const std::string&) { info.set("owner", core::Value("lirvo\x13")); }},
        {"owner of a named board", "kept",
         [](core::Value& info, const std::string&) { info.set("owner", core::Value("\x13")); }},
        {"type of an item", "kept",
         [&](core::Value& info, const std::string& folder) {
             core::Value types = core::Value::array();
             types.append(core::Value("text\x01"));
             // The record holds items as an array of arrays: one inner array of type names for
             // each item.
             core::Value items = core::Value::array();
             items.append(types);
             info.set("items", items);
             const std::string item = folder + "/" + std::to_string(info["generation"].asInteger()) + "/0/";
             // The item's file takes the encoded form of the new type. Without the move the board
             // would be left out for a missing file, and the case would prove nothing about the
             // character.
             ASSERT_TRUE(core::FileSystem::moveItem(item + textType, item + "text%01"));
         }},
        {"name of a board", "kept",
         [](core::Value& info, const std::string& folder) {
             info.set("name", core::Value("kept\x13"));
             // The folder is renamed to match the name in the record, which is why the loop below
             // looks for it under %13 as well.
             ASSERT_TRUE(core::FileSystem::moveItem(folder, folder + "%13"));
         }},
        // No character of XML either: a reader refuses the whole file.
        {"U+FFFE in an owner", "kept",
         [](core::Value& info, const std::string&) { info.set("owner", core::Value("app\xEF\xBF\xBE")); }},
        {"U+FFFF in a type", "kept",
         [&](core::Value& info, const std::string& folder) {
             core::Value types = core::Value::array();
             types.append(core::Value("text\xEF\xBF\xBF"));
             core::Value items = core::Value::array();
             items.append(types);
             info.set("items", items);
             const std::string item = folder + "/" + std::to_string(info["generation"].asInteger()) + "/0/";
             // The file name encodes each UTF-8 byte on its own, so the one character U+FFFF
             // becomes %EF%BF%BF.
             ASSERT_TRUE(core::FileSystem::moveItem(item + textType, item + "text%EF%BF%BF"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir world;
        ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
        // The general board is reached by its own accessor, and create has no bearing on it.
        auto open = [&](bool create) {
            return c.board == general ? Pasteboard::generalPasteboard()
                                      : Pasteboard::pasteboardWithName(c.board, create);
        };
        auto board = open(true);
        board->setPersistent(true);
        board->setString("before");

        // Edited by hand, in the binary form that can carry the character.
        const std::string folder = world.path() + "/Pasteboards/" + c.board;
        core::Value info = core::PropertyList::readFile(folder + "/Board.plist");
        ASSERT_TRUE(info.isDictionary());
        c.edit(info, folder);
        // Only the case that renames a board moves its folder; the record has to be written where
        // the folder is now.
        const std::string edited = core::FileSystem::exists(folder) ? folder : folder + "%13";
        ASSERT_TRUE(
            core::PropertyList::writeFile(edited + "/Board.plist", info, core::PropertyList::Format::Binary));

        core::Log::Capture log;
        ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
        EXPECT_TRUE(log.contains("is damaged and is left out"));
        // Nothing of the board is loaded, and this holds for the general board too in the first
        // case.
        EXPECT_EQ(PasteboardServer::shared()->snapshot().size(), 0u);
        auto again = open(true);
        again->setPersistent(true);
        // The old text "before" must not come through from a record that was left out.
        EXPECT_FALSE(again->string().has_value());

        // What the app writes now outlives the next restart.
        again->setString("after");
        // The capture has run since before the restart, so it covers the saves made by both
        // setPersistent and setString.
        EXPECT_FALSE(log.contains("cannot be kept"));
        ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
        auto kept = open(false);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->string(), "after");
    }
}

// The folder is for any reader: python's reads each kept record as the app
// wrote it, a carriage return in an owner, a name or a type included (it read
// back as a line feed), and a board the XML cannot carry (U+FFFF in a type)
// is not kept rather than written as a record python refuses whole.
TEST_F(PasteboardTest, AnyXmlReaderReadsTheKeptRecordsAsWritten) {
    support::TempDir world;
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    core::Log::Capture log;
    {
        // The owner recorded for a board is the app acting when it is made, so the carriage return
        // ends up in the record's owner.
        ActingApplication::Scope acting("com.example.notes\r");
        auto board = Pasteboard::pasteboardWithName("notes\rboard", true);
        board->setPersistent(true);
        board->setItems({PasteboardItem{{"text\r\ntype", bytes("with returns")}}});
        auto odd = Pasteboard::pasteboardWithName("odd", true);
        odd->setItems({PasteboardItem{{"text\xEF\xBF\xBF", bytes("not kept")}}});
        // Made persistent only after its items are set, so this call is the one that tries to save
        // the type the XML cannot carry.
        odd->setPersistent(true);
    }
    EXPECT_TRUE(log.contains("the pasteboard odd cannot be kept"));

    support::TempDir dir;
    // An entry without a Board.plist is passed over, but a record python cannot parse raises and
    // fails the status check. ascii prints the returns as visible escapes, so a change to a line
    // feed would show.
    std::ofstream(dir.file("read.py")) << R"(import os, plistlib, sys
root = os.path.join(sys.argv[1], 'Pasteboards')
for entry in sorted(os.listdir(root)):
    path = os.path.join(root, entry, 'Board.plist')
    if os.path.exists(path):
        info = plistlib.load(open(path, 'rb'))
        print(ascii(info['name']), ascii(info['owner']), ascii(info['items']))
)";
    int status = -1;
    const std::string out =
        support::runCommand("python3 '" + dir.file("read.py") + "' '" + world.path() + "'", &status);
    EXPECT_EQ(status, 0) << out;
    // A single line: the board odd left no record behind.
    EXPECT_EQ(out, "'notes\\rboard' 'com.example.notes\\r' [['text\\r\\ntype']]\n");

    // The server's own reader has to get the same carriage returns back, not only python's.
    ASSERT_TRUE(PasteboardServer::useFolder(world.path()));
    auto kept = Pasteboard::pasteboardWithName("notes\rboard", false);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->dataForPasteboardType("text\r\ntype"), bytes("with returns"));
    EXPECT_EQ(Pasteboard::pasteboardWithName("odd", false), nullptr);
}

// Two threads use one board: every read sees one whole write (run under the
// sanitizer build too).
TEST_F(PasteboardTest, ThreadsShareABoardUnderOneLock) {
    // Made before the threads start, so the reader's lookup without create finds it.
    auto board = Pasteboard::pasteboardWithName("org.SharedUDID.slot.7", true);
    // Until the writer's first pass the board holds this one item, which is why the reader
    // compares marks only when it sees two.
    board->setData(bytes("aaaa"), "org.SharedUDID");
    std::atomic<bool> torn{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // Odd passes write "bbbb" with mark "b", even ones "aaaa" with "a", so in any whole
            // write both items begin with the same byte.
            board->setItems({PasteboardItem{{"org.SharedUDID", bytes(i % 2 ? "bbbb" : "aaaa")}},
                             PasteboardItem{{"mark", bytes(i % 2 ? "b" : "a")}}});
        }
    });
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i) {
            auto handle = Pasteboard::pasteboardWithName("org.SharedUDID.slot.7", false);
            std::vector<PasteboardItem> items = handle->items();
            // Compares the first byte of each item's first type: "a" beside "b" would mean items
            // from two different writes.
            if (items.size() == 2 && items[0][0].second[0] != items[1][0].second[0])
                torn = true;
            auto data = handle->dataForPasteboardType("org.SharedUDID");
            // A missing type counts as torn as well, since setItems must not let a reader see the
            // board emptied between two writes.
            if (!data || (*data != bytes("aaaa") && *data != bytes("bbbb")))
                torn = true;
        }
    });
    // Both threads use the test's locals by reference, so they must end before the result is read
    // and the locals go.
    writer.join();
    reader.join();
    EXPECT_FALSE(torn);
}

TEST_F(PasteboardTest, TheFolderIsMadeOnlyWhenABoardIsKept) {
    support::TempDir dir;
    const std::string world = dir.file("phone-world");
    // Succeeds for a path that does not exist yet, and leaves it unmade.
    ASSERT_TRUE(PasteboardServer::useFolder(world));
    Pasteboard::pasteboardWithName("passing", true)->setString("x");
    EXPECT_FALSE(core::FileSystem::exists(world));
    // No setPersistent is needed, as the general board is persistent already; its first write
    // makes the world folder and Pasteboards inside it.
    Pasteboard::generalPasteboard()->setString("kept");
    EXPECT_TRUE(core::FileSystem::isDirectory(world + "/Pasteboards"));

    // A file where the folder should be: the pasteboards stay in memory.
    std::ofstream(dir.file("a file")) << "x";
    core::Log::Capture log;
    core::Error error;
    EXPECT_FALSE(PasteboardServer::useFolder(dir.file("a file"), &error));
    EXPECT_EQ(error.code, ENOTDIR);
    // The failed call does not leave phone-world, the folder used until then, in place.
    EXPECT_EQ(PasteboardServer::shared()->folder(), "");
    EXPECT_FALSE(PasteboardServer::useFolder(""));
}
