/*
 * Turns lists of name and value pairs into HTTP requests to a server on the loopback address and
 * flattens each reply into an Answer that a test can query. The query form of get ends in getRaw
 * and the form version of post ends in postRaw, both through encode, while multipart posts build
 * their own parts. Each send opens a new client on the server's port, so no connection carries
 * over from one call to the next. Request codes take their salt from that same server object, and
 * logIn joins a code and a post into one step.
 */
#include "ServiceClient.h"

#include "booking/RequestCode.h"

#include <httplib.h>

namespace booking::test {

namespace {

Answer answerOf(const httplib::Result& result) {
    Answer answer;
    // A failed exchange has no response to read, so the default Answer goes back: status 0 and
    // null json, for which isok gives -1 and both ok and refused are false.
    if (!result)
        return answer;
    answer.status = result->status;
    answer.body = result->body;
    answer.contentType = result->get_header_value("Content-Type");
    // With exceptions turned off, a body that is not JSON, such as an image, gives a discarded
    // value instead of throwing.
    answer.json = nlohmann::ordered_json::parse(answer.body, nullptr, false);
    return answer;
}

} // namespace

int Answer::isok() const {
    if (!json.is_object() || !json.contains("isok"))
        return -1;
    const auto& value = json["isok"];
    if (value.is_number())
        return value.get<int>();
    if (value.is_string())
        return std::atoi(value.get<std::string>().c_str());
    return -1;
}

ServiceClient::ServiceClient(const BookingServer& server, double readTimeoutSeconds)
    : m_server(server)
    , m_readTimeoutSeconds(readTimeoutSeconds) {}

std::string ServiceClient::percentEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a UTF-8 byte such as 0xE6 could be negative as a plain char, and
    // the shift below would then index outside kHex. Here it becomes %E6.
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string ServiceClient::encode(const Params& params) {
    std::string out;
    for (const auto& [name, value] : params) {
        if (!out.empty())
            out += '&';
        out += percentEncode(name) + "=" + percentEncode(value);
    }
    return out;
}

Answer ServiceClient::get(const std::string& path, const Params& params) const {
    return getRaw(params.empty() ? path : path + "?" + encode(params));
}

Answer ServiceClient::getRaw(const std::string& target) const {
    httplib::Client client("127.0.0.1", m_server.port());
    client.set_read_timeout(std::chrono::duration<double>(m_readTimeoutSeconds));
    return answerOf(client.Get(target));
}

Answer ServiceClient::post(const std::string& path, const Params& fields) const {
    return postRaw(path, encode(fields), "application/x-www-form-urlencoded; charset=utf-8");
}

Answer ServiceClient::postRaw(const std::string& target, const std::string& body,
                              const std::string& contentType) const {
    httplib::Client client("127.0.0.1", m_server.port());
    client.set_read_timeout(std::chrono::duration<double>(m_readTimeoutSeconds));
    return answerOf(client.Post(target, body, contentType));
}

Answer ServiceClient::postMultipart(const std::string& target, const Params& fields,
                                    const std::vector<FilePart>& files) const {
    // Plain fields become parts with an empty file name and content type, ahead of the files.
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : fields)
        items.push_back({name, value, "", ""});
    for (const auto& file : files)
        items.push_back({file.field, file.data, file.fileName, file.contentType});
    httplib::Client client("127.0.0.1", m_server.port());
    client.set_read_timeout(std::chrono::duration<double>(m_readTimeoutSeconds));
    return answerOf(client.Post(target, items));
}

std::string ServiceClient::code(const std::vector<std::string>& fields) const {
    std::string text;
    for (const auto& field : fields)
        text += field;
    // The values are joined without a separator and the salt comes last, so the caller's field
    // order decides the digest.
    return md5Hex(text + m_server.keys().salt);
}

std::pair<std::string, std::string> logIn(const ServiceClient& client, const std::string& mobile,
                                          const std::string& password) {
    Answer answer = client.post("/v20/userLogin.php", {{"mobile", mobile},
                                                       {"password", password},
                                                       {"code", client.code({mobile, password})},
                                                       {"os", "ios"}});
    // A refused login gives two empty strings, so callers can test the key.
    if (!answer.ok())
        return {};
    return {answer.json["result"].value("userid", ""), answer.json["result"].value("key", "")};
}

} // namespace booking::test
