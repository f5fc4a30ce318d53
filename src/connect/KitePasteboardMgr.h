#pragma once

#include <map>
#include <memory>
#include <string>

namespace lirvo {

class KitePasteboard;
class KiteObjectPasteboard;
class KiteArrayPasteboard;

// The Kite boards made so far, one per name. A name held by one kind of
// board is not given out as the other kind. Main thread only.
class KitePasteboardMgr final {
public:
    static KitePasteboardMgr& instance();

    std::shared_ptr<KiteObjectPasteboard> getObjectPasteboardByName(const std::string& name);
    std::shared_ptr<KiteArrayPasteboard> getArrayPasteboardByName(const std::string& name);

    // Forgets the boards made (not their content).
    void resetForTesting() { m_boards.clear(); }

private:
    std::map<std::string, std::shared_ptr<KitePasteboard>> m_boards;
};

} // namespace lirvo
