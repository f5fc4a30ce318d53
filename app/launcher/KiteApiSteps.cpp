/*
 * Drives a HeronOAuth facade one text command at a time and turns what comes back into printable
 * lines. The "session" command has to run first, since it builds the facade the other commands
 * call. Each later command notes at once whether the facade took the request, as YES or NO; the
 * answer itself is noted when the facade calls the listener. Both kinds of line gather in the
 * listener's one list until takeNotes empties it.
 */
#include "launcher/KiteApiSteps.h"

#include "connect/APIResponse.h"
#include "connect/HRAPIRequestDelegate.h"
#include "connect/HeronOAuth.h"
#include "connect/HeronSessionDelegate.h"
#include "connect/KiteHosts.h"
#include "connect/MHADispatcher.h"
#include "connect/NestDisk_upload_photo_GET.h"
#include "core/Clock.h"
#include "core/Digest.h"
#include "core/Settings.h"
#include "imaging/Bitmap.h"
#include "kiteweb/KiteStoryPage.h"
#include "kiteweb/KiteWebServer.h"
#include "kiteweb/NestDiskStorage.h"
#include "ui/Image.h"

namespace lirvo::launcher {

namespace {

constexpr const char* kAppId = "100392817";
constexpr const char* kToken = "A1B2C3D4E5F60718293A4B5C6D7E8F90";
constexpr const char* kOpenId = "0F1E2D3C4B5A69788796A5B4C3D2E1F0";

// Formats an answer as one line, such as "sendStoryResponse: retCode 0, detailRetCode 0", with the
// error message after a comma only when the response carries one.
std::string outcome(const char* name, const std::shared_ptr<APIResponse>& response) {
    std::string line = std::string(name) + ": retCode " + std::to_string(response->retCode()) +
                       ", detailRetCode " + std::to_string(response->detailRetCode());
    if (response->errorMsg())
        line += ", " + *response->errorMsg();
    return line;
}

// Serves both as the facade's session delegate and as the delegate of the upload request, so
// answers from either route land in `notes` in the order they are heard.
class Listener final : public HeronSessionDelegate, public HRAPIRequestDelegate {
public:
    std::vector<std::string> notes;

    void getUserInfoResponse(const std::shared_ptr<APIResponse>& response) override {
        notes.push_back(outcome("getUserInfoResponse", response) + ", nickname " +
                        response->jsonResponse().get("nickname").stringValue());
    }
    void setUserHeadpicResponse(const std::shared_ptr<APIResponse>& response) override {
        notes.push_back(outcome("setUserHeadpicResponse", response));
    }
    void sendStoryResponse(const std::shared_ptr<APIResponse>& response) override {
        notes.push_back(outcome("sendStoryResponse", response));
    }
    void heronOAuthDoCloseViewController(HeronOAuth&, const std::shared_ptr<ui::ViewController>&) override {
        notes.push_back("heronOAuth:doCloseViewController:");
    }
    void cgiRequestDidResponse(HRAPIRequest&, const std::shared_ptr<APIResponse>& response) override {
        notes.push_back(outcome("cgiRequestDidResponse", response));
    }
};

// Makes `size` bytes that depend on nothing but their position, so an upload of the same size has
// the same content and digests on every run. A size of 0 gives empty data.
core::Bytes fileOf(std::size_t size) {
    core::Bytes data(size);
    std::uint32_t value = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned 32-bit arithmetic wraps here by definition; the top byte of each new value
        // becomes the data.
        value = value * 16777619u + 0x9E37u;
        data[i] = static_cast<std::uint8_t>(value >> 24);
    }
    return data;
}

} // namespace

// Holds what must outlive a single start call, as answers may come after it returns. Members are
// destroyed in reverse order, so the listener's reference here is the last to go.
struct KiteApiSteps::State {
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
    std::shared_ptr<HeronOAuth> facade;
    std::unique_ptr<kiteweb::KiteStoryPage> storyPage;
    std::unique_ptr<kiteweb::NestDiskStorage> storage;
    std::shared_ptr<NestDisk_upload_photo_GET> upload;
};

KiteApiSteps::KiteApiSteps()
    : m_state(std::make_unique<State>()) {}

// Defined here, where State is complete: the unique_ptr cannot delete it from the header, which
// only declares it.
KiteApiSteps::~KiteApiSteps() = default;

bool KiteApiSteps::start(const std::string& argument, kiteweb::KiteWebServer& server, std::string* error) {
    State& s = *m_state;
    if (argument == "session") {
        // The layer's usage batches would race its calls on the stand-in's
        // two listeners: they go nowhere here, so that every run prints the
        // same order (the analytics tests cover the collector).
        core::Settings::setOverride(MHADispatcher::kCollectorHostSetting, core::Value("http://127.0.0.1:9"));
        // A repeated "session" replaces the facade but keeps the listener, along with any notes
        // not yet taken.
        s.facade = HeronOAuth::initWithAppId(std::string(kAppId), s.listener);
        s.facade->setAccessToken(std::string(kToken));
        s.facade->setOpenId(std::string(kOpenId));
        // The expiry is set 7200 seconds past the core::Clock time, before the validity is asked
        // for and noted below.
        s.facade->setExpirationDate(core::Clock::now().addingTimeInterval(7200));
        s.listener->notes.push_back("session: valid " +
                                    std::string(s.facade->isSessionValid() ? "YES" : "NO"));
        return true;
    }
    // This check comes before the command is recognised, so even an unknown word gets this error
    // until a session exists.
    if (!s.facade) {
        *error = "kite " + argument + " needs \"kite session\" first";
        return false;
    }
    // Always returns true: a facade that declines a call shows up as a NO note, while false from
    // start is kept for a missing session or an unknown command.
    auto answered = [&](bool yes) {
        s.listener->notes.push_back("kite " + argument + ": " + (yes ? "YES" : "NO"));
        return true;
    };
    if (argument == "user-info")
        return answered(s.facade->getUserInfo());
    if (argument == "head-picture") {
        auto bitmap = imaging::Bitmap::filled(640, 480, 90, 120, 200, 255);
        auto picture =
            ui::Image::imageWithBitmap(std::make_shared<const imaging::Bitmap>(std::move(*bitmap)));
        return answered(
            s.facade->setUserHeadpic(HeronParams{{"pic", picture}, {"filename", core::Value("me.jpg")}}));
    }
    if (argument == "story") {
        // Built on the first story and reused, so it stays with the server passed then.
        if (!s.storyPage)
            s.storyPage = std::make_unique<kiteweb::KiteStoryPage>(server);
        core::Value story = core::Value::dictionary();
        story.set("title", core::Value("曦湾度假"));
        story.set("summary", core::Value("海边的酒店"));
        // No friends named: a friend list adds a usage report that would race the page's load.
        return answered(s.facade->sendStory(story, core::Value::array()));
    }
    // The prefix is 7 characters with its space, so "upload 1024" leaves "1024" as the byte count.
    if (argument.rfind("upload ", 0) == 0) {
        const std::size_t size = std::stoul(argument.substr(7));
        // The first upload attaches the storage to the server and points the graph host setting at
        // it; later uploads reuse both.
        if (!s.storage) {
            s.storage = std::make_unique<kiteweb::NestDiskStorage>();
            s.storage->attach(server);
            core::Settings::setOverride(KiteHosts::kGraphHostSetting, core::Value(server.openApiAddress()));
        }
        const core::Bytes data = fileOf(size);
        s.upload = std::make_shared<NestDisk_upload_photo_GET>();
        // Both digests and the size are taken from the same `data` that is handed over below, so
        // they must change together with it.
        s.upload->setParam_sha(core::Value(core::Digest::hex(core::Digest::sha1(data))));
        s.upload->setParam_md5(core::Value(core::Digest::hex(core::Digest::md5(data))));
        s.upload->setParam_size(core::Value(std::to_string(data.size())));
        s.upload->setParam_name(core::Value("room.jpg"));
        s.upload->setParam_upload_type(core::Value("0"));
        s.upload->setParamUploadData(data);
        return answered(s.facade->sendAPIRequest(s.upload, s.listener));
    }
    *error = "kite takes session, user-info, head-picture, story or upload BYTES: " + argument;
    return false;
}

std::vector<std::string> KiteApiSteps::takeNotes() {
    // Moving leaves the listener's vector in an unspecified state, so the clear that follows is
    // what guarantees no line is returned twice.
    std::vector<std::string> notes = std::move(m_state->listener->notes);
    m_state->listener->notes.clear();
    return notes;
}

} // namespace lirvo::launcher
