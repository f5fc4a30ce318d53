#pragma once

#include "core/Value.h"

namespace lirvo {

// A member's record as the older account interface sends it with a login or
// the user-details call. Text fields (a number in the reply becomes its text);
// null when the reply did not carry the field.
struct MyLirvoItem {
    core::Value uid;         // "uid"
    core::Value username;    // "username"
    core::Value RealName;    // "RealName"
    core::Value RegTime;     // "RegTime": when the member registered
    core::Value Money;       // "Money": the account balance
    core::Value txMoney;     // "txMoney": the part of it that may be drawn
    core::Value key;         // "key": the login key
    core::Value checked;     // "checked"
    core::Value MemberLevel; // "MemberLevel"
    core::Value error;       // "error", only when it is a string
    core::Value email;       // "Email", only when it is a string
    core::Value sex;         // "sex"
};

} // namespace lirvo
