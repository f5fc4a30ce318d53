#include "booking/LoggedRequest.h"

#include "core/Digest.h"
#include "core/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <random>

namespace booking {

std::string LoggedRequest::param(std::string_view name) const {
    if (const std::string* value = form.find(name))
        return *value;
    return query.value(name);
}

bool LoggedRequest::sentSecret(std::string_view name, std::string_view value) const {
    const std::string digest = secretDigest(name, value);
    return std::any_of(secretDigests.begin(), secretDigests.end(),
                       [&](const auto& entry) { return entry.first == name && entry.second == digest; });
}

std::string LoggedRequest::secretDigest(std::string_view name, std::string_view value) {
    // Drawn once a process from the system's generator: a digest never outlives the run, and an
    // unsalted one of a short code or password would give it back to anyone trying the few values.
    static const std::string salt = [] {
        std::random_device device;
        std::string bytes;
        for (int i = 0; i < 8; ++i) {
            const unsigned int word = device();
            bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
        }
        return bytes;
    }();
    std::string text = salt;
    text.append(name).push_back('\0');
    text.append(value);
    return core::Digest::sha1Hex(text);
}

std::string LoggedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (core::text::equalsIgnoringCase(key, name))
            return value;
    }
    return {};
}

namespace {

// Fields that always carry secrets: passwords, card number, card security
// code, identity document number.
constexpr std::array<std::string_view, 8> kSecretFields{"password", "repassword", "pass",         "pucardno",
                                                        "pucode",   "puidno",     "old_password", "newpwd"};

// Calls whose "code" is worked out from the password (and, for the reset,
// the texted verification code): a logged one would give the password back
// to a dictionary attack. Other calls' codes are made from public values.
constexpr std::array<std::string_view, 3> kPasswordCodePaths{"/v20/userLogin.php", "/v20/userRegister.php",
                                                             "/v20/userResetPassword.php"};
constexpr std::string_view kResetPath = "/v20/userResetPassword.php";

// Calls whose "key" is a search word rather than a login or cancel key.
constexpr std::array<std::string_view, 3> kKeywordPaths{"/v20/search.php", "/v20/getAround.php",
                                                        "/v20/getSuggestKeyOrHotel.php"};

} // namespace

std::string SecretMask::maskReply(std::string_view body) {
    nlohmann::ordered_json reply = nlohmann::ordered_json::parse(body, nullptr, false);
    // A body that is no JSON (a picture, a page, a broken reply) is kept only when short and keyless.
    if (reply.is_discarded())
        return body.size() <= 4096 && body.find("key") == std::string_view::npos ? std::string(body)
                                                                                 : std::string();
    std::vector<nlohmann::ordered_json*> open{&reply};
    while (!open.empty()) {
        nlohmann::ordered_json* value = open.back();
        open.pop_back();
        if (value->is_object()) {
            for (auto& [name, member] : value->items()) {
                if (name == "key" && member.is_string())
                    member = "***";
                else
                    open.push_back(&member);
            }
        } else if (value->is_array()) {
            for (auto& member : *value)
                open.push_back(&member);
        }
    }
    return reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool SecretMask::isSecret(std::string_view path, std::string_view name) {
    for (auto secret : kSecretFields) {
        if (name == secret)
            return true;
    }
    if (name == "code")
        return std::find(kPasswordCodePaths.begin(), kPasswordCodePaths.end(), path) !=
               kPasswordCodePaths.end();
    if (name == "verifyCode")
        return path == kResetPath;
    if (name == "key") {
        for (auto keywordPath : kKeywordPaths) {
            if (path == keywordPath)
                return false;
        }
        return true;
    }
    return false;
}

std::string SecretMask::mask(std::string_view name, std::string_view value) {
    // A card number keeps its last four digits, as the card forms show it.
    if (name == "pucardno" && value.size() > 4)
        return std::string(value.size() - 4, '*') + std::string(value.substr(value.size() - 4));
    if (name == "pucardno")
        return std::string(value.size(), '*');
    return "***";
}

std::string SecretMask::maskEncoded(std::string_view path, std::string_view encoded) {
    std::string out;
    std::size_t start = 0;
    while (start <= encoded.size()) {
        std::size_t end = encoded.find('&', start);
        if (end == std::string_view::npos)
            end = encoded.size();
        std::string_view segment = encoded.substr(start, end - start);
        std::size_t equals = segment.find('=');
        if (equals != std::string_view::npos) {
            std::string name = FormFields::decode(segment.substr(0, equals));
            if (isSecret(path, name)) {
                out.append(segment.substr(0, equals + 1));
                out += mask(name, FormFields::decode(segment.substr(equals + 1)));
            } else {
                out.append(segment);
            }
        } else {
            out.append(segment);
        }
        if (end < encoded.size())
            out += '&';
        start = end + 1;
    }
    return out;
}

} // namespace booking
