/*
 * Gives access to the shared hotel filter criteria and resets them. The constructor runs the same
 * reset, so a criterion added to the class needs its starting value in initializationAll to be
 * cleared later.
 */
#include "storage/SiftObject.h"

#include "storage/SharedInstance.h"

namespace lirvo {

std::shared_ptr<SiftObject> SiftObject::sharedSiftObject() {
    return SharedInstance<SiftObject>::get();
}

void SiftObject::resetSharedForTesting() {
    SharedInstance<SiftObject>::resetForTesting();
}

void SiftObject::initializationAll() {
    // New containers rather than emptied ones: a screen still holding the old
    // request keeps what it was handed.
    m_arrayStar = core::Value::array({"￥0", "不限"});
    m_stringStar.clear();
    m_stringTaype = std::string("1");
    m_dicShangQuanDiBiao = core::Value();
    m_stringShangQuanDiBiao.clear();
    m_arrayJiuDianPinPai = core::Value::array();
    m_stringJiuDianPinPai.clear();
    m_arrayQiTa = core::Value::array();
    m_stringQiTa.clear();
    m_full = true;
    // Each group starts as an empty container: an array under "3", dictionaries under the other
    // keys.
    m_ruestDic = core::Value::dictionary({{"0", core::Value::dictionary()},
                                          {"1", core::Value::dictionary()},
                                          {"2", core::Value::dictionary()},
                                          {"3", core::Value::array()},
                                          {"4", core::Value::dictionary()}});
    m_JiuDianPinPai = 0;
    m_selectArray0.reset();
    m_selectArray1.reset();
    m_ShangQuanDiBiao = 0;
    // Not 0, which would select the first row.
    m_ShangQuanDiBiao1 = -1;
    // Replaces size and contents alike, leaving five marks of 1 whatever setBoolArray stored.
    m_boolArray.assign(kOtherConditionRows, 1);
}

} // namespace lirvo
