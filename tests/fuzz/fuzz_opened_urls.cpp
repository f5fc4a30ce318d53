// The addresses other applications open this app with, as each vendor's
// layer reads them: the Finch and Robin interfaces' URL entries (registered,
// with delegates that take whatever they are handed) and their query readers,
// the Kite interface's URL entry, its message reader and its query splitter.
// The input is the address; a first byte below 0x20 is cut off and picks the
// app the address is made to look as if it came from (its scheme put in
// front), so the readers get past their checks of the scheme. No crash, no
// leak; every query reader gives a dictionary.
#include "connect/HeronApiInterface.h"
#include "connect/HeronMessageParse.h"
#include "connect/HeronOAuth.h"
#include "connect/OpenApi.h"
#include "fuzz/FuzzCheck.h"
#include "social/FNApi.h"
#include "social/FNApiDelegate.h"
#include "social/RobinSDK.h"
#include "social/RobinSDKDelegate.h"
#include "support/TempHome.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

using fuzzing::check;

constexpr const char* kFinchAppId = "fn5e0c3a7b1d2f4968";
constexpr const char* kRobinKey = "604172";
constexpr const char* kKiteAppId = "100482913";

class Finch final : public lirvo::FNApiDelegate {};

class Robin final : public lirvo::RobinSDKDelegate {
public:
    void didReceiveRobinRequest(const std::shared_ptr<lirvo::RBBaseRequest>&) override {}
    void didReceiveRobinResponse(const std::shared_ptr<lirvo::RBBaseResponse>&) override {}
};

void registerOnce() {
    static bool registered = [] {
        lirvo::FNApi::registerApp(std::string(kFinchAppId));
        lirvo::RobinSDK::registerApp(std::string(kRobinKey));
        lirvo::OpenApi::registerApp(kKiteAppId);
        return true;
    }();
    (void)registered;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home; // the registrations' records
    registerOnce();
    std::string url(reinterpret_cast<const char*>(data), size);
    if (!url.empty() && static_cast<unsigned char>(url[0]) < 0x20) {
        const char* schemes[] = {"", "fn5e0c3a7b1d2f4968://", "rb604172://", "heron100482913://"};
        const std::string scheme = schemes[static_cast<unsigned char>(url[0]) % 4];
        url = scheme + url.substr(1);
    }

    static const auto finch = std::make_shared<Finch>();
    static const auto robin = std::make_shared<Robin>();
    (void)lirvo::FNApi::handleOpenURL(url, finch);
    check(lirvo::FNApi::parseURLParams(url).isDictionary());
    (void)lirvo::RobinSDK::handleOpenURL(url, robin);
    (void)lirvo::OpenApi::canParseURL(url);
    (void)lirvo::OpenApi::canHandleOpenURL(url);
    (void)lirvo::OpenApi::handleOpenURL(url);
    (void)lirvo::HeronApiInterface::canOpenURL(url);
    (void)lirvo::HeronApiInterface::handleOpenURL(url, nullptr);
    (void)lirvo::HeronMessageParse::parseHeronMessage(url);
    check(lirvo::OpenApi::dictionaryByParseUrlFromSeparator(url, "?").isDictionary());
    check(lirvo::OpenApi::dictionaryByParseUrlFromSeparator(url, "#").isDictionary());
    check(lirvo::HeronOAuth::parseURLParams(url).isDictionary());
    return 0;
}
