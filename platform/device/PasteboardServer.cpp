/*
 * Holds the pasteboards by name and, when a folder is set, mirrors the general and persistent ones
 * to disk. Callers get the service from shared(), take a board reference from general(), board()
 * or uniqueBoard(), and pass it back to read or change that board. setItems and setPersistent
 * change memory first and then call save, which writes a new generation; load reads the same
 * layout back when useFolder builds a service. Mutable board state is guarded by m_lock, which the
 * private helpers expect the caller to hold.
 */
#include "device/PasteboardServer.h"

#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "device/Uuid.h"

#include <algorithm>
#include <cerrno>

namespace device {

// Callers hold this through a shared pointer, so it can outlive its entry in m_boards; removed
// then tells the server to ignore it. Apart from name, its fields need the server's m_lock.
struct PasteboardServer::Board {
    std::string name;
    std::string owner;
    bool general{false};
    bool persistent{false};
    bool removed{false};
    std::uint64_t sequence{0};
    // Goes up by one with each setItems on a live board, even when the save fails. The stored
    // record leaves it out, so a loaded board starts at 0.
    std::int64_t changeCount{0};
    std::int64_t generation{0}; // the folder holding the items on disk; 0: none written
    std::vector<PasteboardItem> items;
};

namespace {

constexpr const char* kBoardFile = "Board.plist";
constexpr const char* kUniqueNamePrefix = "unique-";

// Allocated once and never freed, so the slot stays usable while other statics are destroyed at
// exit. Hold sharedSlotLock around any use.
std::shared_ptr<PasteboardServer>& sharedSlot() {
    static auto* slot = new std::shared_ptr<PasteboardServer>();
    return *slot;
}

std::mutex& sharedSlotLock() {
    static auto* lock = new std::mutex();
    return *lock;
}

// A name or type as one file name: nothing in it can climb out of the folder
// or hide the file.
std::string fileNameFor(const std::string& text) {
    // The first character needs its own step because "." is left unescaped inside names: ".."
    // becomes "%2E." and ".a" becomes "%2Ea".
    std::string name = core::Url::percentEscape(text, "-_.");
    if (!name.empty() && name.front() == '.')
        name.replace(0, 1, "%2E");
    // A text of "%" is escaped to "%25", so it cannot clash with this.
    return name.empty() ? std::string("%") : name; // an empty text still needs a file of its own
}

// One item with a type at most once; the later bytes of a repeated type win
// and keep the first place.
PasteboardItem withoutRepeatedTypes(PasteboardItem item) {
    // Types a, b, a with bytes 1, 2, 3 give a with 3, then b with 2.
    PasteboardItem out;
    for (auto& [type, bytes] : item) {
        const std::string& wanted = type; // a structured binding is not captured by every compiler
        auto same =
            std::find_if(out.begin(), out.end(), [&](const auto& entry) { return entry.first == wanted; });
        if (same != out.end())
            same->second = std::move(bytes);
        else
            out.emplace_back(type, std::move(bytes));
    }
    return out;
}

} // namespace

std::shared_ptr<PasteboardServer> PasteboardServer::shared() {
    std::lock_guard guard(sharedSlotLock());
    auto& slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<PasteboardServer>();
    return slot;
}

void PasteboardServer::useMemory() {
    auto fresh = std::make_shared<PasteboardServer>();
    std::lock_guard guard(sharedSlotLock());
    sharedSlot() = std::move(fresh);
}

// On a bad or empty path the current service is still replaced, by an empty one in memory, so
// earlier boards are gone from shared(). A path that does not exist yet is accepted.
bool PasteboardServer::useFolder(const std::string& folder, core::Error* error) {
    // The folder is made when a board is first kept, so a phone whose
    // applications keep nothing leaves nothing behind.
    if (folder.empty() || (core::FileSystem::exists(folder) && !core::FileSystem::isDirectory(folder))) {
        if (error)
            *error = core::Error{core::FileSystem::kErrorDomain, ENOTDIR, "no folder: " + folder, {}};
        core::Log::line("the pasteboards cannot be kept in " + folder);
        useMemory();
        return false;
    }
    auto fresh = std::make_shared<PasteboardServer>();
    fresh->m_folder = folder;
    {
        // load expects m_lock held, though no other thread can reach this service yet. It finishes
        // before the slot changes, so shared() never returns a half-loaded service.
        std::lock_guard lock(fresh->m_lock);
        fresh->load();
    }
    std::lock_guard guard(sharedSlotLock());
    sharedSlot() = std::move(fresh);
    return true;
}

PasteboardServer::~PasteboardServer() = default;

// ---- boards ------------------------------------------------------------------

PasteboardServer::BoardRef PasteboardServer::makeBoard(const std::string& name, const std::string& owner,
                                                       bool general) {
    // The caller holds m_lock and has checked that the name is free, since an existing map entry
    // would be overwritten. Boards other than the general one start without persistence and get a
    // folder only through setPersistent.
    auto board = std::make_shared<Board>();
    board->name = name;
    board->owner = owner;
    board->general = general;
    board->persistent = general;
    board->sequence = m_nextSequence++;
    m_boards[name] = board;
    return board;
}

PasteboardServer::BoardRef PasteboardServer::general() {
    std::lock_guard guard(m_lock);
    auto it = m_boards.find(kGeneralPasteboardName);
    if (it != m_boards.end())
        return it->second;
    return makeBoard(kGeneralPasteboardName, "", true);
}

PasteboardServer::BoardRef PasteboardServer::board(const std::string& name, bool create,
                                                   const std::string& owner) {
    // general() takes m_lock itself and the mutex is not recursive, so this must come before the
    // guard. The general board is made even when create is false.
    if (name == kGeneralPasteboardName)
        return general();
    std::lock_guard guard(m_lock);
    // An existing board keeps its first owner; the argument counts only for a new one.
    auto it = m_boards.find(name);
    if (it != m_boards.end())
        return it->second;
    if (!create)
        return nullptr;
    return makeBoard(name, owner, false);
}

PasteboardServer::BoardRef PasteboardServer::uniqueBoard(const std::string& owner) {
    std::lock_guard guard(m_lock);
    std::string name;
    // The lock is held from this test through makeBoard, so a name found free cannot be taken in
    // between.
    do {
        name = kUniqueNamePrefix + Uuid::createString();
    } while (m_boards.count(name) != 0);
    return makeBoard(name, owner, false);
}

void PasteboardServer::remove(const std::string& name) {
    std::lock_guard guard(m_lock);
    auto it = m_boards.find(name);
    if (it == m_boards.end())
        return;
    if (it->second->general) {
        core::Log::line("the general pasteboard cannot be removed");
        return;
    }
    // Old references stay valid but dead: items and data return nothing through them and setItems
    // writes nothing. Asking for the same name again with create set makes a separate Board.
    it->second->removed = true;
    forget(*it->second);
    m_boards.erase(it);
}

void PasteboardServer::applicationDidEnd(const std::string& bundleIdentifier) {
    std::lock_guard guard(m_lock);
    for (auto it = m_boards.begin(); it != m_boards.end();) {
        Board& board = *it->second;
        // The owner is the creator, whoever wrote last. No forget is needed here, because save
        // already removed the folder when persistence was switched off.
        if (!board.general && !board.persistent && board.owner == bundleIdentifier) {
            board.removed = true;
            // This may free the Board, so the flag is set first and board is not used afterwards.
            it = m_boards.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<PasteboardServer::BoardSnapshot> PasteboardServer::snapshot() const {
    std::lock_guard guard(m_lock);
    std::vector<const Board*> boards;
    for (const auto& [name, board] : m_boards)
        boards.push_back(board.get());
    // The map is ordered by name, so creation order is rebuilt from sequence, with the general
    // board ahead whatever its number.
    std::sort(boards.begin(), boards.end(), [](const Board* a, const Board* b) {
        if (a->general != b->general)
            return a->general;
        return a->sequence < b->sequence;
    });
    std::vector<BoardSnapshot> out;
    for (const Board* board : boards)
        out.push_back({board->name, board->owner, board->persistent, board->general, board->items});
    return out;
}

// ---- one board ---------------------------------------------------------------

std::string PasteboardServer::name(const BoardRef& board) const {
    // Read without m_lock, because the name is set before any reference is handed out.
    return board->name; // never changes
}

bool PasteboardServer::isPersistent(const BoardRef& board) const {
    std::lock_guard guard(m_lock);
    return !board->removed && board->persistent;
}

void PasteboardServer::setPersistent(const BoardRef& board, bool persistent) {
    std::lock_guard guard(m_lock);
    if (board->removed || board->general || board->persistent == persistent)
        return;
    board->persistent = persistent;
    // save looks at the new flag: true writes the items already in memory, false deletes the
    // folder.
    save(*board);
}

bool PasteboardServer::isRemoved(const BoardRef& board) const {
    std::lock_guard guard(m_lock);
    return board->removed;
}

std::int64_t PasteboardServer::changeCount(const BoardRef& board) const {
    std::lock_guard guard(m_lock);
    return board->changeCount;
}

std::vector<PasteboardItem> PasteboardServer::items(const BoardRef& board) const {
    std::lock_guard guard(m_lock);
    return board->removed ? std::vector<PasteboardItem>() : board->items;
}

void PasteboardServer::setItems(const BoardRef& board, std::vector<PasteboardItem> items) {
    // Done before taking the lock, as it touches only the caller's items. Types must be unique
    // within an item because each becomes one file on disk.
    for (auto& item : items)
        item = withoutRepeatedTypes(std::move(item));
    std::lock_guard guard(m_lock);
    if (board->removed) {
        core::Log::line("the pasteboard " + board->name + " was removed; nothing is written to it");
        return;
    }
    board->items = std::move(items);
    ++board->changeCount;
    save(*board);
}

std::optional<core::Bytes> PasteboardServer::data(const BoardRef& board, const std::string& type) const {
    std::lock_guard guard(m_lock);
    if (board->removed)
        return std::nullopt;
    // The first item with the type wins: with items {b}, {a}, {a}, a search for a returns the
    // bytes of item 1.
    for (const auto& item : board->items) {
        for (const auto& [itemType, bytes] : item) {
            if (itemType == type)
                return bytes;
        }
    }
    return std::nullopt;
}

// ---- the folder --------------------------------------------------------------

bool PasteboardServer::keptInFolder(const Board& board) const {
    return !m_folder.empty() && !board.removed && (board.general || board.persistent);
}

std::string PasteboardServer::boardFolder(const std::string& name) const {
    return m_folder + "/" + kFolderName + "/" + fileNameFor(name);
}

void PasteboardServer::forget(const Board& board) {
    if (m_folder.empty())
        return;
    const std::string folder = boardFolder(board.name);
    if (core::FileSystem::exists(folder))
        core::FileSystem::removeItem(folder);
}

// What Board.plist holds for a board whose items are in the generation's folder.
core::Value PasteboardServer::recordOf(const Board& board, std::int64_t generation,
                                       const core::Value& types) {
    // "persistent" is true outright because only kept boards are recorded. The generation is
    // passed in because save builds the record before board.generation moves on.
    return core::Value::dictionary({
        {"name", core::Value(board.name)},
        {"persistent", core::Value(true)},
        {"general", core::Value(board.general)},
        {"owner", core::Value(board.owner)},
        {"sequence", core::Value(static_cast<long long>(board.sequence))},
        {"generation", core::Value(static_cast<long long>(generation))},
        {"items", types},
    });
}

core::Value PasteboardServer::typesOf(const Board& board) {
    core::Value types = core::Value::array();
    for (const PasteboardItem& item : board.items) {
        core::Value itemTypes = core::Value::array();
        for (const auto& entry : item)
            itemTypes.append(core::Value(entry.first));
        types.append(itemTypes);
    }
    return types;
}

// The order of steps protects the stored items. From generation 3, the new items go to folder 4,
// Board.plist is switched to 4, folder 3 is deleted and board.generation becomes 4. A stop before
// the switch leaves the record pointing at folder 3, which is still there.
void PasteboardServer::save(Board& board) {
    if (m_folder.empty())
        return;
    if (!keptInFolder(board)) {
        forget(board);
        // Back to 0, so the next save starts again at 1 and looks for no previous folder.
        board.generation = 0;
        return;
    }
    const std::string folder = boardFolder(board.name);
    const std::int64_t generation = board.generation + 1;
    const std::string itemsFolder = folder + "/" + std::to_string(generation);
    core::Error error;
    // A generation folder left by a write that never finished is written over.
    if (core::FileSystem::exists(itemsFolder))
        core::FileSystem::removeItem(itemsFolder);
    core::Value types = core::Value::array();
    bool written = core::FileSystem::createDirectories(itemsFolder, &error);
    for (std::size_t index = 0; written && index < board.items.size(); ++index) {
        const std::string itemFolder = itemsFolder + "/" + std::to_string(index);
        core::Value itemTypes = core::Value::array();
        written = core::FileSystem::createDirectories(itemFolder, &error);
        for (const auto& [type, bytes] : board.items[index]) {
            // Both loops share this flag, so the first failure stops all further writing and error
            // keeps its cause.
            if (!written)
                break;
            itemTypes.append(core::Value(type));
            written = core::FileSystem::writeAtomically(itemFolder + "/" + fileNameFor(type), bytes, &error);
        }
        types.append(itemTypes);
    }
    if (written) {
        written = core::PropertyList::writeFile(folder + "/" + kBoardFile, recordOf(board, generation, types),
                                                core::PropertyList::Format::Xml, &error);
    }
    if (!written) {
        core::Log::line("the pasteboard " + board.name + " cannot be kept: " + error.message);
        // Only the unfinished generation goes. board.generation is unchanged, so the next save
        // tries the same number again, while the new items stay in memory.
        if (core::FileSystem::exists(itemsFolder))
            core::FileSystem::removeItem(itemsFolder);
        return;
    }
    const std::string previous = folder + "/" + std::to_string(board.generation);
    if (board.generation > 0 && core::FileSystem::exists(previous))
        core::FileSystem::removeItem(previous);
    board.generation = generation;
}

void PasteboardServer::load() {
    const std::string root = m_folder + "/" + kFolderName;
    auto entries = core::FileSystem::contentsOfDirectory(root);
    if (!entries)
        return;
    struct Loaded {
        std::uint64_t sequence;
        BoardRef board;
    };
    std::vector<Loaded> loaded;
    for (const std::string& entry : *entries) {
        const std::string folder = root + "/" + entry;
        core::Value info = core::PropertyList::readFile(folder + "/" + kBoardFile);
        const core::Value& name = info["name"];
        const core::Value& items = info["items"];
        const core::Value& generation = info["generation"];
        // The entry must be the name's own folder name, because save and forget find the folder
        // from the name. A renamed or copied folder would otherwise load as a board whose changes
        // go elsewhere.
        if (!name.isString() || !items.isArray() || !generation.isInteger() ||
            fileNameFor(name.asString()) != entry) {
            core::Log::line("the kept pasteboard " + entry + " is damaged and is left out");
            continue;
        }
        auto board = std::make_shared<Board>();
        board->name = name.asString();
        board->owner = info["owner"].isString() ? info["owner"].asString() : std::string();
        // Taken from the name, not from the stored flag, so a record cannot make a second general
        // board.
        board->general = board->name == kGeneralPasteboardName;
        board->persistent = true;
        board->generation = generation.asInteger();
        const std::string itemsFolder = folder + "/" + std::to_string(board->generation);
        bool whole = true;
        // One missing file, or a type that is not a string, rejects the whole board instead of
        // loading part of it.
        for (std::size_t index = 0; whole && index < items.size(); ++index) {
            PasteboardItem item;
            for (const core::Value& type : items.at(index).items()) {
                std::optional<core::Bytes> bytes;
                if (type.isString())
                    bytes = core::FileSystem::readFile(itemsFolder + "/" + std::to_string(index) + "/" +
                                                       fileNameFor(type.asString()));
                if (!bytes) {
                    whole = false;
                    break;
                }
                item.emplace_back(type.asString(), std::move(*bytes));
            }
            board->items.push_back(withoutRepeatedTypes(std::move(item)));
        }
        // A record the next save could not write (a control character only
        // the binary form carries, in the owner, the name or a type) would
        // have every later change of the board refused: it is as damaged as
        // one with an item missing.
        if (whole && !core::PropertyList::isValid(recordOf(*board, board->generation, typesOf(*board)),
                                                  core::PropertyList::Format::Xml)) {
            whole = false;
        }
        if (!whole) {
            core::Log::line("the kept pasteboard " + entry + " is damaged and is left out");
            continue;
        }
        // Generations a write never finished are left over; they go now.
        if (auto generations = core::FileSystem::contentsOfDirectory(folder)) {
            // Reached only once the board was read whole, so a damaged board's files stay on disk.
            // Anything but Board.plist and the current generation goes, numbered or not.
            for (const std::string& other : *generations) {
                if (other != kBoardFile && other != std::to_string(board->generation))
                    core::FileSystem::removeItem(folder + "/" + other);
            }
        }
        const core::Value& sequence = info["sequence"];
        loaded.push_back(
            {sequence.isInteger() ? static_cast<std::uint64_t>(sequence.asInteger()) : 0, board});
    }
    std::sort(loaded.begin(), loaded.end(),
              [](const Loaded& a, const Loaded& b) { return a.sequence < b.sequence; });
    for (Loaded& entry : loaded) {
        // Stored numbers give only the order: 2, 7 and 9 become 0, 1 and 2. The next new board
        // gets 3 and so sorts after the loaded ones.
        entry.board->sequence = m_nextSequence++;
        m_boards[entry.board->name] = entry.board;
    }
}

} // namespace device
