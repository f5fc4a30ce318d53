#include "connect/CertificateTrust.h"

namespace lirvo::certificate_trust {

bool allowsAnyHTTPSCertificateForHost(std::optional<std::string_view>) {
    // Accepting any certificate would hand every HTTPS connection of the
    // application, its web views included, to whoever sits on the path.
    return false;
}

} // namespace lirvo::certificate_trust
