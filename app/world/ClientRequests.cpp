#include "world/ClientRequests.h"

#include "booking/MultipartBody.h"
#include "web/WebView.h"

#include <chrono>

namespace lirvo::world {

namespace {

// Builds a copy with the field order kept; a field's name and the request's path together decide
// whether its value is masked.
booking::FormFields masked(const std::string& path, const booking::FormFields& fields) {
    booking::FormFields out;
    for (const auto& field : fields.items())
        out.add(field.name, booking::SecretMask::isSecret(path, field.name)
                                ? booking::SecretMask::mask(field.name, field.value)
                                : field.value);
    return out;
}

} // namespace

void ClientRequests::recordWebPages() {
    web::WebView::RequestWatcher watcher;
    watcher.sent = [](const std::string& method, const std::string& url) {
        SentRequestLog::Entry entry;
        entry.order = SentRequestLog::takeOrder();
        if (entry.order == 0)
            return entry.order; // the record is off
        entry.method = method;
        entry.url = url;
        entry.sentAt = std::chrono::steady_clock::now();
        // Copied out before the entry is moved away; the watcher gets it back in `ended` to find
        // the entry.
        const std::uint64_t order = entry.order;
        SentRequestLog::recordSent(std::move(entry));
        return order;
    };
    watcher.ended = [](std::uint64_t order, int status) { SentRequestLog::recordEnded(order, status); };
    web::WebView::setRequestWatcher(std::move(watcher));
}

bool ClientRequests::isFor(const SentRequestLog::Entry& entry, const std::string& base) {
    // An empty base would match every URL, so it matches none.
    if (base.empty() || entry.url.compare(0, base.size(), base) != 0)
        return false;
    // "http://host:80" is no prefix of "http://host:8080/".
    return entry.url.size() == base.size() || entry.url[base.size()] == '/' || entry.url[base.size()] == '?';
}

std::string ClientRequests::maskedQuery(const std::string& path, const std::string& query) {
    return booking::SecretMask::maskEncoded(path, query);
}

booking::LoggedRequest ClientRequests::asLogged(const SentRequestLog::Entry& entry, const std::string& base) {
    booking::LoggedRequest logged;
    logged.sequence = static_cast<std::size_t>(entry.order);
    logged.method = entry.method;
    logged.status = entry.status;
    std::string target = isFor(entry, base) ? entry.url.substr(base.size()) : entry.url;
    // The fragment goes first, so that a '?' after the '#' is not taken for the start of a query.
    if (const std::size_t hash = target.find('#'); hash != std::string::npos)
        target.erase(hash);
    std::string query;
    if (const std::size_t mark = target.find('?'); mark != std::string::npos) {
        query = target.substr(mark + 1);
        target.erase(mark);
    }
    // Set before any masking below, which looks secrets up by this path.
    logged.path = target.empty() ? "/" : target;
    logged.rawQuery = maskedQuery(logged.path, query);
    logged.query = masked(logged.path, booking::FormFields::parse(query));
    logged.contentType = entry.contentType;
    if (entry.body.empty())
        return logged;
    if (std::optional<std::string> boundary = booking::MultipartBody::boundaryOf(entry.contentType)) {
        if (auto parts = booking::MultipartBody::parse(entry.body, *boundary)) {
            booking::FormFields fields;
            for (const auto& part : *parts) {
                // A part with a file name or a content type counts as a file and keeps only its
                // size; the others become form fields.
                if (!part.fileName.empty() || !part.contentType.empty())
                    logged.files.push_back({part.field, part.fileName, part.contentType, part.data.size()});
                else
                    fields.add(part.field, part.data);
            }
            logged.form = masked(logged.path, fields);
        }
        // Multipart bodies leave rawBody unset, also when the parts cannot be parsed.
        return logged;
    }
    logged.rawBody = booking::SecretMask::maskEncoded(logged.path, entry.body);
    logged.form = masked(logged.path, booking::FormFields::parse(entry.body));
    return logged;
}

} // namespace lirvo::world
