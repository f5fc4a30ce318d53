// Readers of what reaches the app from beside the network, one picked by the
// input's first byte (the rest is the input):
//   0  a web page's link as the in-page link reads it: its query's values and
//      the hotel a "jump=1" link describes;
//   1  a reply's Content-Type as the request engine reads it (MIME type and
//      charset);
//   2  the analytics database file as anyone with the phone's folder may have
//      left it: its events, user record and configuration read back;
//   3  the address book as the phone holds it (a person a line; composite,
//      first and last name, phones and e-mails split at tabs, the phones and
//      e-mails at commas), read into the picker's sections;
//   4  the Kite layer's policy file as an earlier run kept it, read by its
//      configuration when it is made.
// No crash, no leak; the picker's sections hold every person once, and the
// policy read is a dictionary the configuration answers from.
#include "connect/ConfigManager.h"
#include "connect/MHAStore.h"
#include "contacts/AddressBook.h"
#include "core/FileSystem.h"
#include "foundation/http/HTTPRequest.h"
#include "fuzz/FuzzCheck.h"
#include "hotel/AddressBookViewController.h"
#include "support/TempHome.h"
#include "user/InPageLink.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzzing::check;

std::vector<std::string> split(std::string_view text, char at) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(at, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

std::optional<std::string> field(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size() || fields[index].empty())
        return std::nullopt;
    return fields[index];
}

void readPage(const std::string& url) {
    core::Value values = lirvo::InPageLink::queryValues(url);
    check(values.isDictionary());
    (void)lirvo::InPageLink::hotelFromQuery(values);
}

void readContentType(std::string_view contentType) {
    std::string mimeType;
    std::uint32_t encoding = 0;
    lirvo::HTTPRequest::parseMimeType(&mimeType, &encoding, contentType);
}

void readAnalyticsDatabase(const std::string& bytes) {
    lirvo::MHAStore::resetForTesting();
    const std::string path = lirvo::MHAStore::databasePath();
    core::FileSystem::createDirectories(path.substr(0, path.rfind('/')));
    check(core::FileSystem::writeAtomically(path, core::Bytes(bytes.begin(), bytes.end())));
    lirvo::MHAStore& store = lirvo::MHAStore::getInstance();
    (void)store.readRows("select content, status, send_count, ts, event_id from events");
    std::vector<lirvo::MHAStoreEvent> events;
    store.loadCachedEvents(events);
    (void)store.loadUser();
    store.loadConfig([](const std::shared_ptr<lirvo::MHADataConfig>&) {});
    store.waitForQueue();
    lirvo::MHAStore::resetForTesting();
}

void readAddressBook(std::string_view text) {
    std::vector<contacts::Person> people;
    int id = 1;
    for (const std::string& line : split(text, '\n')) {
        const std::vector<std::string> fields = split(line, '\t');
        contacts::Person person;
        person.recordID = id++;
        person.compositeName = field(fields, 0);
        person.firstName = field(fields, 1);
        person.lastName = field(fields, 2);
        if (fields.size() > 3)
            person.phones = split(fields[3], ',');
        if (fields.size() > 4)
            person.emails = split(fields[4], ',');
        people.push_back(std::move(person));
    }
    const std::size_t count = people.size();
    contacts::AddressBook::setAuthorizationStatus(contacts::AuthorizationStatus::Authorized);
    contacts::AddressBook::setPeople(std::move(people));
    std::size_t read = 0;
    for (const auto& section : lirvo::AddressBookViewController::readAddressBook())
        read += section.size();
    check(read == count);
}

void readKitePolicy(const std::string& bytes) {
    lirvo::ConfigManager::resetForTesting();
    const std::string path = core::FileSystem::documentsDirectory() + "/" + lirvo::ConfigManager::kFileName;
    check(core::FileSystem::writeAtomically(path, core::Bytes(bytes.begin(), bytes.end())));
    lirvo::ConfigManager& config = lirvo::ConfigManager::GetInstance();
    check(config.config().isDictionary());
    (void)config.isDataReportEnable();
    (void)config.config()[lirvo::ConfigManager::kCommonSSoKitezoneVersion].stringValue();
    lirvo::ConfigManager::resetForTesting();
    core::FileSystem::removeItem(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home; // the analytics database's folder
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 5) {
    case 0:
        readPage(rest);
        break;
    case 1:
        readContentType(rest);
        break;
    case 2:
        readAnalyticsDatabase(rest);
        break;
    case 3:
        readAddressBook(rest);
        break;
    default:
        readKitePolicy(rest);
        break;
    }
    return 0;
}
