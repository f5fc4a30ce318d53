/*
 * Hands out the shared search state through SharedInstance and clears it; the constructor runs the
 * same reset, so new and reset objects match.
 */
#include "storage/SearchWord.h"

#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<SearchWord> SearchWord::sharedSearchWord() {
    return SharedInstance<SearchWord>::get();
}

void SearchWord::resetSharedForTesting() {
    SharedInstance<SearchWord>::resetForTesting();
}

void SearchWord::initializationAllSearchWord() {
    m_searchOperation = 0;
    m_searchOperation1 = 0;
    m_searchDic = core::Value();
}

} // namespace lirvo
