#pragma once

#include <optional>
#include <string_view>

// The connect layer's answer to "may this host's HTTPS certificate go
// unchecked?".
namespace lirvo::certificate_trust {

// Never: every host's certificate chain and name are checked, whatever the
// host (an empty one and none at all included). Asking has no effect; in
// particular nothing here turns validation off for the process, so the web
// screen that asks once when it loads changes nothing.
bool allowsAnyHTTPSCertificateForHost(std::optional<std::string_view> host);

} // namespace lirvo::certificate_trust
