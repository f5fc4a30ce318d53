#pragma once

#include "core/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

// The hotel-list filter criteria the filter screen and its pickers share:
// what was chosen in each filter group, its display text, and the request
// dictionary handed to the hotel list. Read and written on the main thread.
class SiftObject final {
public:
    // One selection mark per row of a picker list (1 marked, 0 not).
    using SelectionMarks = std::vector<std::uint8_t>;

    static constexpr std::size_t kOtherConditionRows = 5;

    // The shared instance, made on first use and kept to the end of the process.
    static std::shared_ptr<SiftObject> sharedSiftObject();
    static void resetSharedForTesting();

    // A fresh object is already reset.
    SiftObject() { initializationAll(); }

    // Puts every criterion back to "no filter".
    void initializationAll();

    // Chosen price band and star texts.
    const core::Value& arrayStar() const { return m_arrayStar; }
    void setArrayStar(core::Value value) { m_arrayStar = std::move(value); }
    const std::string& stringStar() const { return m_stringStar; }
    void setStringStar(std::string value) { m_stringStar = std::move(value); }
    // "1" a price band, "2" star classes.
    const std::string& stringTaype() const { return m_stringTaype; }
    void setStringTaype(std::string value) { m_stringTaype = std::move(value); }

    // Chosen business districts and landmarks (null until chosen).
    const core::Value& dicShangQuanDiBiao() const { return m_dicShangQuanDiBiao; }
    void setDicShangQuanDiBiao(core::Value value) { m_dicShangQuanDiBiao = std::move(value); }
    const std::string& stringShangQuanDiBiao() const { return m_stringShangQuanDiBiao; }
    void setStringShangQuanDiBiao(std::string value) { m_stringShangQuanDiBiao = std::move(value); }

    // Chosen hotel brands.
    const core::Value& arrayJiuDianPinPai() const { return m_arrayJiuDianPinPai; }
    void setArrayJiuDianPinPai(core::Value value) { m_arrayJiuDianPinPai = std::move(value); }
    const std::string& stringJiuDianPinPai() const { return m_stringJiuDianPinPai; }
    void setStringJiuDianPinPai(std::string value) { m_stringJiuDianPinPai = std::move(value); }

    // Chosen other conditions.
    const core::Value& arrayQiTa() const { return m_arrayQiTa; }
    void setArrayQiTa(core::Value value) { m_arrayQiTa = std::move(value); }
    const std::string& stringQiTa() const { return m_stringQiTa; }
    void setStringQiTa(std::string value) { m_stringQiTa = std::move(value); }

    // Whether fully booked hotels are shown.
    bool full() const { return m_full; }
    void setFull(bool value) { m_full = value; }

    // The filter request, one entry per filter group: "0" price and star,
    // "1" brands, "2" districts and landmarks, "3" other conditions, "4" the
    // fully-booked switch.
    const core::Value& ruestDic() const { return m_ruestDic; }
    void setRuestDic(core::Value value) { m_ruestDic = std::move(value); }

    // Which of the brand picker's two lists is shown (0 or 1).
    std::int32_t JiuDianPinPai() const { return m_JiuDianPinPai; }
    void setJiuDianPinPai(std::int32_t value) { m_JiuDianPinPai = value; }

    // Selection marks of the brand picker's first and second list; none until
    // the picker makes them, sized to its list.
    std::optional<SelectionMarks>& selectArray0() { return m_selectArray0; }
    const std::optional<SelectionMarks>& selectArray0() const { return m_selectArray0; }
    void setSelectArray0(std::optional<SelectionMarks> marks) { m_selectArray0 = std::move(marks); }
    std::optional<SelectionMarks>& selectArray1() { return m_selectArray1; }
    const std::optional<SelectionMarks>& selectArray1() const { return m_selectArray1; }
    void setSelectArray1(std::optional<SelectionMarks> marks) { m_selectArray1 = std::move(marks); }

    // Selected group of the district and landmark picker, and the selected row
    // in it (-1: none).
    std::int32_t ShangQuanDiBiao() const { return m_ShangQuanDiBiao; }
    void setShangQuanDiBiao(std::int32_t value) { m_ShangQuanDiBiao = value; }
    std::int32_t ShangQuanDiBiao1() const { return m_ShangQuanDiBiao1; }
    void setShangQuanDiBiao1(std::int32_t value) { m_ShangQuanDiBiao1 = value; }

    // One mark per row of the other-conditions list.
    SelectionMarks& boolArray() { return m_boolArray; }
    const SelectionMarks& boolArray() const { return m_boolArray; }
    void setBoolArray(SelectionMarks marks) { m_boolArray = std::move(marks); }

private:
    core::Value m_arrayStar;
    std::string m_stringStar;
    std::string m_stringTaype;
    core::Value m_dicShangQuanDiBiao;
    std::string m_stringShangQuanDiBiao;
    core::Value m_arrayJiuDianPinPai;
    std::string m_stringJiuDianPinPai;
    core::Value m_arrayQiTa;
    std::string m_stringQiTa;
    bool m_full{true};
    core::Value m_ruestDic;
    std::int32_t m_JiuDianPinPai{0};
    std::optional<SelectionMarks> m_selectArray0;
    std::optional<SelectionMarks> m_selectArray1;
    std::int32_t m_ShangQuanDiBiao{0};
    std::int32_t m_ShangQuanDiBiao1{-1};
    SelectionMarks m_boolArray;
};

} // namespace lirvo
