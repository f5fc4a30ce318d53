#pragma once

#include <map>
#include <string>
#include <vector>

namespace ui {
class TextField;
}

namespace lirvo::explorer {

// What a field asks for, read as a user reads it: the title of its row (the
// text to its left on the same line) and its placeholder. The walk types
// values of that kind into it, some the form takes and some it must refuse.
class FieldKind final {
public:
    enum Kind {
        Mobile,
        MemberMobile,
        Password,
        Code,
        CardNumber,
        Cvv2,
        CardTail,
        Identity,
        Name,
        Email,
        Place,
        Other
    };

    static Kind of(const ui::TextField& field);
    // The row title and the placeholder the kind was read from, one text.
    static std::string labelOf(const ui::TextField& field);
    static Kind fromLabel(const std::string& label);
    // Values a form of that kind takes; then values it must refuse.
    static const std::vector<std::string>& good(Kind kind);
    static const std::vector<std::string>& bad(Kind kind);
    // Whether the text is one of the kind's own values (not one of the hostile texts every field gets).
    static bool ownValue(Kind kind, const std::string& text);
    // Whether what is typed into such a field must show up nowhere in clear.
    static bool secret(Kind kind);
    static const char* name(Kind kind);

private:
    static const std::map<Kind, std::vector<std::string>>& ownBad();
};

} // namespace lirvo::explorer
