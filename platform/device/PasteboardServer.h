#pragma once

#include "core/Bytes.h"
#include "core/Error.h"
#include "core/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace device {

// One item of a pasteboard: its representations, type to bytes, in the order
// they were given (a type appears once).
using PasteboardItem = std::vector<std::pair<std::string, core::Bytes>>;

// The phone's pasteboard service: every pasteboard of every application on
// the phone, the general one included. It outlives the applications: a
// pasteboard made persistent, and the general pasteboard, stay when the
// application that wrote it ends; any other named pasteboard goes with the
// application that created it.
//
// One lock guards everything, so any thread may use any pasteboard (the
// analytics queues read the device-id slots while the main thread writes).
//
// In memory (tests), or over a folder that keeps the persistent pasteboards
// and the general one across process ends. The folder's layout, for any
// reader (python included):
//
//   <folder>/Pasteboards/<board>/Board.plist     XML property list:
//       "name"        the pasteboard's name
//       "persistent"  true (only persistent boards and the general one are kept)
//       "general"     true for the general pasteboard
//       "owner"       bundle identifier of the application that created it
//       "sequence"    creation order among the boards
//       "generation"  the folder holding the current items
//       "items"       per item, the list of its types, in order
//   <folder>/Pasteboards/<board>/<generation>/<item index>/<type>   the bytes
//
// <board> and <type> are the name and the type percent-escaped (every byte but
// ASCII letters, digits, "-", "_" and "." as "%XX", and a leading "." as
// "%2E"), so urllib.parse.unquote gives them back; an empty type is the file
// "%". A change writes a new
// generation folder, then Board.plist (atomically, so a reader sees the old
// items or the new ones), then removes the older generation.
class PasteboardServer final : public std::enable_shared_from_this<PasteboardServer> {
public:
    static constexpr const char* kGeneralPasteboardName = "com.apple.UIKit.pboard.general";
    static constexpr const char* kFolderName = "Pasteboards";

    // What a dump shows of one pasteboard.
    struct BoardSnapshot {
        std::string name;
        std::string owner;
        bool persistent{false};
        bool general{false};
        std::vector<PasteboardItem> items;
    };

    // The service of the process: in memory until useFolder is called.
    static std::shared_ptr<PasteboardServer> shared();
    // A fresh service in memory (tests; the shared one is replaced).
    static void useMemory();
    // A fresh service over the folder (made when a board is first kept),
    // holding what the folder keeps: a phone restarting. False with the error
    // when the path is a file; the service then stays in memory.
    static bool useFolder(const std::string& folder, core::Error* error = nullptr);
    static void resetForTesting() { useMemory(); }

    // Empty in memory.
    const std::string& folder() const { return m_folder; }

    // The application's process ended: its pasteboards that are not persistent go.
    void applicationDidEnd(const std::string& bundleIdentifier);

    // Every pasteboard, in the order they were created (the general one first).
    std::vector<BoardSnapshot> snapshot() const;

    // ---- what device::Pasteboard asks (under the lock) ----
    struct Board;
    using BoardRef = std::shared_ptr<Board>;

    BoardRef general();
    // The live board of that name, made for `owner` when missing and `create` is set.
    BoardRef board(const std::string& name, bool create, const std::string& owner);
    // A new board under a system-made name nobody uses.
    BoardRef uniqueBoard(const std::string& owner);
    void remove(const std::string& name);

    std::string name(const BoardRef& board) const;
    bool isPersistent(const BoardRef& board) const;
    void setPersistent(const BoardRef& board, bool persistent);
    bool isRemoved(const BoardRef& board) const;
    std::int64_t changeCount(const BoardRef& board) const;
    std::vector<PasteboardItem> items(const BoardRef& board) const;
    void setItems(const BoardRef& board, std::vector<PasteboardItem> items);
    std::optional<core::Bytes> data(const BoardRef& board, const std::string& type) const;

    PasteboardServer() = default;
    ~PasteboardServer();
    PasteboardServer(const PasteboardServer&) = delete;
    PasteboardServer& operator=(const PasteboardServer&) = delete;

private:
    BoardRef makeBoard(const std::string& name, const std::string& owner, bool general);
    bool keptInFolder(const Board& board) const;
    // Writes (or removes) the board's folder; a failure is logged and the
    // pasteboard lives on in memory.
    void save(Board& board);
    void forget(const Board& board);
    void load();
    // Board.plist's record for the board, its items in the generation's folder.
    static core::Value recordOf(const Board& board, std::int64_t generation, const core::Value& types);
    static core::Value typesOf(const Board& board);
    std::string boardFolder(const std::string& name) const;

    mutable std::mutex m_lock;
    std::string m_folder;
    std::map<std::string, BoardRef> m_boards; // live boards by name
    std::uint64_t m_nextSequence{0};
};

} // namespace device
