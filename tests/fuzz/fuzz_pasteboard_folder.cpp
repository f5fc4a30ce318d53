// The pasteboards a phone keeps in its folder across restarts, as anyone with
// the folder may have left them: the general pasteboard's Board.plist and the
// bytes of its first item's text and picture are the input's three parts
// (split at its first two 0x00 bytes; the first byte picks whether a second,
// named board's folder holds the same Board.plist). Loading the folder never
// crashes or leaks, keeps only what it can read whole, and a write afterwards
// is read back by the next load.
#include "core/FileSystem.h"
#include "device/Pasteboard.h"
#include "device/PasteboardServer.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using fuzzing::check;

std::string_view nextPart(std::string_view& rest) {
    std::size_t end = rest.find('\0');
    std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

core::Bytes bytesOf(std::string_view text) {
    return core::Bytes(text.begin(), text.end());
}

void writeBoard(const std::string& boardFolder, std::string_view plist, std::string_view text,
                std::string_view png) {
    check(core::FileSystem::createDirectories(boardFolder + "/1/0"));
    check(core::FileSystem::writeAtomically(boardFolder + "/Board.plist", bytesOf(plist)));
    check(core::FileSystem::writeAtomically(boardFolder + "/1/0/public.utf8-plain-text", bytesOf(text)));
    check(core::FileSystem::writeAtomically(boardFolder + "/1/0/public.png", bytesOf(png)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempDir home;
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view plist = nextPart(rest);
    std::string_view text = nextPart(rest);
    std::string_view png = rest;

    const std::string folder = home.file("phone");
    core::FileSystem::removeItem(folder);
    const std::string boards = folder + "/" + device::PasteboardServer::kFolderName;
    writeBoard(boards + "/" + device::PasteboardServer::kGeneralPasteboardName, plist, text, png);
    if (mode & 1)
        writeBoard(boards + "/lirvo.share", plist, text, png);

    core::Error error;
    check(device::PasteboardServer::useFolder(folder, &error));
    auto general = device::Pasteboard::generalPasteboard();
    check(general != nullptr);
    for (const device::PasteboardItem& item : general->items()) {
        for (const auto& [type, bytes] : item)
            (void)bytes.size();
    }
    (void)general->pasteboardTypes();
    (void)general->string();
    (void)general->imageData();
    if (auto named = device::Pasteboard::pasteboardWithName("lirvo.share", false)) {
        (void)named->items();
        (void)named->isPersistent();
    }
    (void)device::PasteboardServer::shared()->snapshot();

    // The app writes over whatever was there; the next start reads it back.
    const std::string written = (mode & 2) ? std::string(text) : std::string("订单 12345");
    general->setString(written);
    check(device::PasteboardServer::useFolder(folder, &error));
    std::optional<std::string> again = device::Pasteboard::generalPasteboard()->string();
    check(again.has_value() && *again == written);

    device::PasteboardServer::useMemory();
    return 0;
}
