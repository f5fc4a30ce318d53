/*
 * Sorts a text field into a kind by the words of its label and supplies values to type into it.
 * of() joins row title and placeholder through labelOf, lets fromLabel pick the kind, and falls
 * back on the field's masking when the words say nothing. good() and bad() then give the values
 * for that kind; bad() extends the kind's own list from ownBad() with texts shared by all kinds.
 * The tables are built on first use and live until the program ends, so the returned references
 * stay valid.
 */
#include "explorer/FieldKind.h"

#include "launcher/KitDriver.h"
#include "ui/TextField.h"

#include <algorithm>
#include <iterator>
#include <map>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The search is case-sensitive, which is why callers list spellings such as "CVV" and "cvv"
// separately.
bool containsAny(const std::string& text, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return contains(text, part); });
}

} // namespace

// None of the words looked for contains a space, so the joining space keeps a match from running
// across the end of the title into the placeholder.
std::string FieldKind::labelOf(const ui::TextField& field) {
    const kit::FieldLabel label = kit::fieldLabel(field);
    return label.rowTitle + " " + label.placeholder;
}

// The first group that matches wins, so the order of the tests is part of the result. "手机验证码" is a
// Code because that test precedes the mobile one, and "联系人手机" is a Mobile because names come
// later.
FieldKind::Kind FieldKind::fromLabel(const std::string& label) {
    // The narrower words first: "信用卡签名区后三位数" is the CVV2, not the card number.
    if (containsAny(label, {"CVV", "cvv", "签名区", "后三位", "安全码"}))
        return Cvv2;
    // Must stay ahead of the card number test: "信用卡后四位" holds words of both.
    if (containsAny(label, {"后四位"}))
        return CardTail;
    if (containsAny(label, {"卡号", "信用卡"}))
        return CardNumber;
    if (containsAny(label, {"证件", "身份证"}))
        return Identity;
    if (containsAny(label, {"验证码", "校验码"}))
        return Code;
    if (containsAny(label, {"密码"}))
        return Password;
    if (containsAny(label, {"手机", "电话", "联系方式"}))
        return contains(label, "注册") ? MemberMobile : Mobile;
    if (containsAny(label, {"邮箱", "Email", "email", "邮件"}))
        return Email;
    if (containsAny(label, {"姓名", "入住人", "联系人", "持卡人", "名字", "昵称"}))
        return Name;
    if (containsAny(label, {"城市", "地标", "酒店名", "关键字", "位置", "搜索"}))
        return Place;
    return Other;
}

FieldKind::Kind FieldKind::of(const ui::TextField& field) {
    const Kind kind = fromLabel(labelOf(field));
    // Masking decides only when the label gave no kind, so a masked CVV2 field stays Cvv2.
    if (kind == Other && field.isSecureTextEntry())
        return Password;
    return kind;
}

// at() throws for a kind without an entry, so a new Kind needs one both here and in ownBad().
const std::vector<std::string>& FieldKind::good(Kind kind) {
    // The stand-in's member signs in with the first mobile number and password.
    static const std::map<Kind, std::vector<std::string>> values = {
        {Mobile, {"000012345678", "10012345601"}},
        {MemberMobile, {"10012345601", "000012345678"}},
        {Password, {"lirvo1234"}},
        {Code, {"482913"}},
        {CardNumber, {"0900000000000019"}},
        {Cvv2, {"731"}},
        {CardTail, {"0019"}},
        {Identity, {"110101199001011234"}},
        {Name, {"张三", "李四"}},
        {Email, {"zhangsan@example.com"}},
        {Place, {"北京", "上海", "栖云"}},
        {Other, {"北京", "张三", "10012345601"}},
    };
    return values.at(kind);
}

const std::vector<std::string>& FieldKind::bad(Kind kind) {
    static const std::vector<std::string> hostile = [] {
        std::string longText;
        // Eight characters repeated 60 times make a text of 480 characters.
        for (int i = 0; i < 60; ++i)
            longText += "很长的文字abc";
        return std::vector<std::string>{
            "",
            longText,
            "😀🏨🛏️👍🏽",
            "' OR '1'='1'; DROP TABLE hotels; --",
            "<b>&amp;</b><script>alert(1)</script>",
        };
    }();
    // The kind's own values come first, then the five hostile ones, so Cvv2 has 2 + 5 = 7.
    static const std::map<Kind, std::vector<std::string>> all = [] {
        std::map<Kind, std::vector<std::string>> lists;
        for (const auto& [key, own] : ownBad()) {
            std::vector<std::string>& list = lists[key];
            list = own;
            list.insert(list.end(), hostile.begin(), hostile.end());
        }
        return lists;
    }();
    return all.at(kind);
}

// Searches ownBad() rather than bad(), which would also match the hostile texts. The empty text is
// therefore no kind's own value.
bool FieldKind::ownValue(Kind kind, const std::string& text) {
    const std::vector<std::string>& fit = good(kind);
    const std::vector<std::string>& unfit = ownBad().at(kind);
    return std::find(fit.begin(), fit.end(), text) != fit.end() ||
           std::find(unfit.begin(), unfit.end(), text) != unfit.end();
}

const std::map<FieldKind::Kind, std::vector<std::string>>& FieldKind::ownBad() {
    static const std::map<Kind, std::vector<std::string>> values = {
        {Mobile, {"1001234", "abcdefghijk", "0000000000"}},
        {MemberMobile, {"1001234", "abcdefghijk"}},
        {Password, {"Pw7319xq", "12"}},
        {Code, {"12", "xq7z9w"}},
        {CardNumber, {"0222020200112233445", "1234"}},
        {Cvv2, {"12", "9a8"}},
        {CardTail, {"12", "abcd"}},
        {Identity, {"110105194912310027", "12345"}},
        {Name, {"1"}},
        {Email, {"not-an-address"}},
        {Place, {"不存在的城市"}},
        {Other, {"0000000000"}},
    };
    return values;
}

// CardTail is not in the list, unlike the full card number. A masked field without a telling label
// counts as secret, since of() makes it a Password.
bool FieldKind::secret(Kind kind) {
    return kind == Password || kind == Code || kind == CardNumber || kind == Cvv2 || kind == Identity;
}

const char* FieldKind::name(Kind kind) {
    static const char* const names[] = {
        "mobile",    "member's mobile", "password", "code",  "card number", "CVV2",
        "card tail", "identity",        "name",     "email", "place",       "other"};
    // Catches a kind added or dropped without its name, as long as Other stays last. It checks
    // only the count: names must be kept in enum order by hand.
    static_assert(std::size(names) == Other + 1);
    return names[kind];
}

} // namespace lirvo::explorer
