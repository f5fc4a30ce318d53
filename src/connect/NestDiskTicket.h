#pragma once

#include "core/Bytes.h"
#include "core/Value.h"

#include <optional>
#include <string>

namespace lirvo {

// The tickets the cloud-storage cgis hand out ("data" of their answer) and
// the storage addresses made from them. The ticket comes from the network,
// so its texts are checked before they become part of a URL or a header: a
// host or port that is more than a host name (or address) and a port, an
// encrypted URL with a path separator, query or fragment, or a cookie with
// control characters or separators makes the ticket incomplete.
class NestDiskTicket final {
public:
    NestDiskTicket() = delete;

    struct Upload {
        core::Bytes checkKey; // decoded from "csum"
        std::string fileId;
        std::string address; // "http://<host>/ftn_handler"
    };
    struct Download {
        std::string address; // "http://<host>:<port>/ftn_handler/<encrypted url>/"
        std::string cookie;  // "<name>=<value>"
    };

    // Needs "csum" (hex), "file_id", "host" and "port"; the port is not part
    // of the address.
    static std::optional<Upload> upload(const core::Value& ticket);
    // Needs non-empty "dl_encrypt_url", "dl_cookie_name", "dl_cookie_value"
    // and "dl_svr_host", and "dl_svr_port".
    static std::optional<Download> download(const core::Value& ticket);

private:
    static bool isHost(const std::string& text);
};

} // namespace lirvo
