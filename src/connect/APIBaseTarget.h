#pragma once

#include <string>
#include <vector>

namespace lirvo {

// Whoever an Open API call reports to. The call holds its target weakly and
// calls back only while it lives.
class APIBaseTarget {
public:
    virtual ~APIBaseTarget() = default;
};

// A target that keeps a table of its calls and can ask the user for more
// permissions (the login facade): a reply with "ret" 100030 asks it first.
class APIBaseAuthorizingTarget : public APIBaseTarget {
public:
    // `permissions` holds the cgi's permission name; NO drops the reply.
    virtual bool heronNeedPerformIncrAuth(const std::vector<std::string>& permissions) = 0;
    // Forgets the call kept under the decimal text of its sequence number.
    virtual void deleteAPIRequestBySeq(const std::string& key) = 0;
};

} // namespace lirvo
