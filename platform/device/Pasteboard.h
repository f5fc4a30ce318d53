#pragma once

#include "core/Bytes.h"
#include "device/PasteboardServer.h"
#include "imaging/Bitmap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace device {

// A pasteboard of the phone: the general one, which every application shares
// (what the user copied), or a named one. Its content is a list of items,
// each holding one or more representations by type.
//
// Writing replaces what was there: setData leaves one item, so applications
// writing the general pasteboard displace each other and the user's copy.
// Empty data for a type (a "clear") is still an item of that type; only
// removing the pasteboard, or setting no items, leaves nothing.
//
// A Pasteboard is a handle on the phone's pasteboard service
// (PasteboardServer), which is locked inside: any thread may use one. A handle
// on a pasteboard that was removed reads nothing and writes nothing.
class Pasteboard final {
public:
    static constexpr const char* kGeneralPasteboardName = PasteboardServer::kGeneralPasteboardName;
    static constexpr const char* kUTF8PlainTextType = "public.utf8-plain-text";
    static constexpr const char* kPNGType = "public.png";

    // The pasteboard every application shares; always persistent.
    static std::shared_ptr<Pasteboard> generalPasteboard();
    // The pasteboard of that name; without `create`, none when it does not
    // exist. A new one belongs to the application acting on this thread
    // (ActingApplication) and is not persistent. None for an empty name.
    static std::shared_ptr<Pasteboard> pasteboardWithName(const std::string& name, bool create);
    // A new pasteboard under a name the system makes, no other in use.
    static std::shared_ptr<Pasteboard> pasteboardWithUniqueName();
    // Gone with its content; nothing when there is none of that name. The
    // general pasteboard cannot be removed.
    static void removePasteboardWithName(const std::string& name);

    const std::string& name() const { return m_name; }
    // A persistent pasteboard outlives the application that created it.
    bool isPersistent() const;
    void setPersistent(bool persistent);
    // Counts the changes of the content.
    std::int64_t changeCount() const;

    std::vector<PasteboardItem> items() const;
    // Replaces every item; an empty list leaves the pasteboard empty.
    void setItems(std::vector<PasteboardItem> items);
    std::size_t numberOfItems() const;
    // The types of the first item.
    std::vector<std::string> pasteboardTypes() const;

    // The bytes of the first item holding that type; none when no item has it.
    std::optional<core::Bytes> dataForPasteboardType(const std::string& type) const;
    // Replaces every item by one holding the data under the type.
    void setData(const core::Bytes& data, const std::string& type);

    // Text as UTF-8 under "public.utf8-plain-text".
    std::optional<std::string> string() const;
    void setString(const std::string& text);
    // A picture as PNG under "public.png" (through the imaging service);
    // nothing is written when it cannot be encoded.
    void setImage(const imaging::Bitmap& image);
    // The PNG bytes of the first item holding a picture.
    std::optional<core::Bytes> imageData() const { return dataForPasteboardType(kPNGType); }

    Pasteboard(std::shared_ptr<PasteboardServer> server, PasteboardServer::BoardRef board);

private:
    std::shared_ptr<PasteboardServer> m_server;
    PasteboardServer::BoardRef m_board;
    std::string m_name;
};

} // namespace device
