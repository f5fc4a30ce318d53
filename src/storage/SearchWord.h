#pragma once

#include "core/Value.h"

#include <cstdint>
#include <memory>

namespace lirvo {

// The keyword search state of the hotel list and its search-word screen.
// Read and written on the main thread.
class SearchWord final {
public:
    static std::shared_ptr<SearchWord> sharedSearchWord();
    static void resetSharedForTesting();

    SearchWord() { initializationAllSearchWord(); }

    // Back to no keyword: both states 0, no entry.
    void initializationAllSearchWord();

    // 1 while the search-word screen's chooser of the search kind is open.
    std::int32_t searchOperation() const { return m_searchOperation; }
    void setSearchOperation(std::int32_t value) { m_searchOperation = value; }
    // The chosen search kind: 0 a place (history "searchWord0"), 1 a hotel name ("searchWord1").
    std::int32_t searchOperation1() const { return m_searchOperation1; }
    void setSearchOperation1(std::int32_t value) { m_searchOperation1 = value; }
    // The chosen keyword entry (null when none).
    const core::Value& searchDic() const { return m_searchDic; }
    void setSearchDic(core::Value value) { m_searchDic = std::move(value); }

private:
    std::int32_t m_searchOperation{0};
    std::int32_t m_searchOperation1{0};
    core::Value m_searchDic;
};

} // namespace lirvo
