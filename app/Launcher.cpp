#include "Launcher.h"

#include "CameraPicture.h"
#include "HotelSteps.h"
#include "InterruptCleanup.h"
#include "Journeys.h"
#include "KitDriver.h"
#include "LauncherHelp.h"
#include "MapPage.h"
#include "PhotoLibrary.h"
#include "PromptReader.h"
#include "ReviewSteps.h"
#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "connect/HeronOAuth.h"
#include "connect/MHA.h"
#include "connect/MHAConfig.h"
#include "connect/MHADispatcher.h"
#include "connect/MHAStore.h"
#include "connect/SharedUDIDScheme.h"
#include "connect/sdkCall.h"
#include "contacts/AddressBook.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/GlobalQueue.h"
#include "core/Log.h"
#include "core/NotificationCenter.h"
#include "core/OperationQueue.h"
#include "core/RandomSource.h"
#include "core/RunLoop.h"
#include "core/Settings.h"
#include "core/UserDefaults.h"
#include "device/Keychain.h"
#include "foundation/encoding/BinaryText.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/SentRequestLog.h"
#include "foundation/image/ImageCache.h"
#include "foundation/json/Json.h"
#include "location/LocationSimulator.h"
#include "net/NetworkReachability.h"
#include "net/URLConnection.h"
#include "passes/PassLibrary.h"
#include "photos/ImagePickerController.h"
#include "service/Constants.h"
#include "service/LirvoVersionManager.h"
#include "service/MyLirvoObject.h"
#include "shell/AppDelegate.h"
#include "shell/PlaceholderScreen.h"
#include "shell/SingletonState.h"
#include "shell/SmailActivity.h"
#include "social/FNApi.h"
#include "social/RBAuthorizeRequest.h"
#include "social/RobinSDK.h"
#include "storage/CityObject.h"
#include "storage/DataFactory.h"
#include "storage/LocalFileStorage.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/Application.h"
#include "ui/Responder.h"
#include "ui/TextField.h"
#include "ui/UncaughtExceptionHandler.h"
#include "ui/test/AppEvents.h"
#include "ui/test/Environment.h"
#include "ui/test/TextInput.h"
#include "ui/test/ViewTree.h"
#include "user/FeedBackViewController.h"
#include "user/InPageLink.h"
#include "web/WebView.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace lirvo::launcher {

namespace {

using Clock = std::chrono::steady_clock;

// Invented people of the launcher's phone: Latin and Chinese names, numbers
// written with brackets, blanks and dashes.
std::vector<contacts::Person> phonePeople() {
    return {
        {1, "Zhang Wei", "Wei", "Zhang", {"(010) 8765-4321"}, {"zhang.wei@example.test"}},
        {2, "王小明", "小明", "王", {"139 0000 1111"}, {}},
        {3, "Anna Berg", "Anna", "Berg", {"+86 138-0013-8000"}, {}},
        {4, "赵磊", "磊", "赵", {"137-0000-2222"}, {}},
        {5, "Ozhan Kaya", "Ozhan", "Kaya", {"021 5555 0101"}, {}},
    };
}

constexpr const char* kTimeZone = "Asia/Shanghai";
constexpr const char* kNowPattern = "yyyy-MM-dd HH:mm";
constexpr std::uint64_t kRandomSeed = 20130501;
constexpr const char* kServicePlaceholder = "<service>";
constexpr const char* kRobinRedirectURI = "http://www.lirvo.example/robin"; // robin-authorize's
// How many animation ends one step may move the clock through.
constexpr int kMaxAnimationSteps = 1000;
constexpr int kMaxLateRounds = 1000;

// The outside interfaces the app calls, in the order they print.
struct OutsideInterface {
    const char* name;
    std::vector<std::string> (*calls)();
};

std::vector<std::string> passLibraryCalls() {
    return passes::PassLibrary::shared().recordedCalls();
}

const OutsideInterface kOutsideInterfaces[] = {
    {"HeronOAuth", &HeronOAuth::recordedCalls},
    {"Maps", &mapPage::handOffs},
    {"PassLibrary", &passLibraryCalls},
};

// What a new process of the app would start without: every shared object
// and the outside interfaces' records. Files (database, defaults, keychain,
// property lists) stay.
void forgetSharedState() {
    ui::UncaughtExceptionHandler::set({});
    LirvoVersionManager::resetSharedForTesting();
    MyLirvoObject::resetSharedForTesting();
    LocalFileStorage::resetSharedForTesting();
    SiftObject::resetSharedForTesting();
    SearchWord::resetSharedForTesting();
    CityObject::resetSharedForTesting();
    MengZhaoObject::resetSharedForTesting();
    DataFactory::resetSharedForTesting();
    UsageStats::resetForTesting();
    RobinSDK::resetForTesting();
    FNApi::resetForTesting();
    HeronOAuth::resetForTesting();
    sdkCall::resetSDK();
    SingletonState::resetSharedForTesting();
    SmailActivity::resetSharedForTesting();
    passes::PassLibrary::shared().clearRecord();
    core::UserDefaults::resetStandardForTesting();
    device::Keychain::setDefaultKeychain(nullptr);
}

// The Kite layer's analytics engine, once started, outlives the bridge that
// started it: a relaunch forgets the bridge, yet the engine still records the
// new launch's session when the app becomes active, and posts it. Asked
// without starting the engine (its first use would).
bool kiteAnalyticsStarted() {
    return sdkCall::existing() || MHAConfig::getInstance().appkey() || MHA::sessionId() != 0;
}

void drainKiteAnalytics() {
    for (int round = 0; round < 2; ++round) {
        MHA::getInstance().getTaskQueue().sync([] {});
        MHAStore::getInstance().taskQueue().sync([] {});
        MHADispatcher::getInstance().waitForQueue();
    }
}

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty())
            text += separator;
        text += item;
    }
    return text;
}

// A field value on one line: line breaks and tabs written as escapes.
std::string oneLine(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '\n')
            text += "\\n";
        else if (c == '\r')
            text += "\\r";
        else if (c == '\t')
            text += "\\t";
        else
            text += c;
    }
    return text;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty())
        return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Base64 values ("=<base64>" up to "&", ":", white space or the end) whose text
// holds `address`: the address is replaced by the service placeholder and
// the text encoded again, so the line reads the same on every run.
std::string maskAddressInBase64(std::string text, const std::string& address) {
    static const std::regex field("=([A-Za-z0-9+/]{8,}={0,2})(?=[&:\\s]|$)");
    std::string out;
    std::size_t last = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field); it != std::sregex_iterator();
         ++it) {
        const std::smatch& match = *it;
        const std::optional<core::Bytes> bytes = encoding::dataWithBase64EncodedString(match[1].str());
        if (!bytes)
            continue;
        std::string decoded(bytes->begin(), bytes->end());
        if (decoded.find(address) == std::string::npos)
            continue;
        decoded = replaceAll(std::move(decoded), address, kServicePlaceholder);
        const auto at = static_cast<std::size_t>(match.position(1));
        out += text.substr(last, at - last) + encoding::base64Encoding(core::bytesFromString(decoded));
        last = at + static_cast<std::size_t>(match.length(1));
    }
    return last == 0 ? text : out + text.substr(last);
}

// Where a fresh home for one run goes: memory when the machine offers it
// (every user-defaults write and file save is synced to disk, which would
// otherwise be most of a run's time), else the temporary folder.
std::string temporaryFolder() {
    std::error_code failure;
    if (std::filesystem::is_directory("/dev/shm", failure) && access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path(failure).string();
}

// The bundle pictures the app asked for and did not get, each once, in the
// order they were first missed, with how often. The log's sink (any thread,
// one line at a time under the log's own lock) fills it.
struct PictureMisses {
    static constexpr std::string_view kLinePrefix = "could not load the image named ";
    std::mutex lock;
    std::vector<std::pair<std::string, int>> names;

    // True when `line` told of a missed picture (now counted).
    bool take(const std::string& line) {
        if (line.compare(0, kLinePrefix.size(), kLinePrefix) != 0)
            return false;
        const std::string name = line.substr(kLinePrefix.size());
        std::lock_guard guard(lock);
        auto it =
            std::find_if(names.begin(), names.end(), [&](const auto& seen) { return seen.first == name; });
        if (it == names.end())
            names.emplace_back(name, 1);
        else
            ++it->second;
        return true;
    }
};

PictureMisses& pictureMisses() {
    // Never destroyed: the app's threads can still log while the process exits.
    static PictureMisses& misses = *new PictureMisses();
    return misses;
}

// Whether the app's output may be a terminal conversation.
bool onTerminal() {
    return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

// Starts a stand-in on a thread of its own: `start(&error)` says whether it is
// up, and an exception it throws becomes its error, worded with `who`.
template <class Start>
std::jthread startStandInAside(Start start, bool& up, std::string& error, std::string_view who) {
    return std::jthread([start, &up, &error, who] {
        try {
            up = start(&error);
        } catch (const std::exception& failure) {
            error = std::string(who) + " cannot start: " + failure.what();
        }
    });
}

} // namespace

Launcher::Launcher(LauncherOptions options, std::ostream& out, std::ostream& err)
    : m_options(std::move(options))
    , m_out(out)
    , m_err(err)
    , m_callsSeen(std::size(kOutsideInterfaces), 0) {}

Launcher::~Launcher() {
    if (!m_temporaryHome.empty())
        finishHome();
}

void Launcher::finishHome() {
    // Nothing may write into a temporary home once it is gone, or the write makes it again: a
    // picture still going to the disk cache, or the defaults' write at the process's exit.
    if (m_appStarted) {
        ImageCache::sharedImageCache()->waitForDiskWrites();
        core::UserDefaults::standard().synchronize();
    }
    if (m_temporaryHome.empty())
        return;
    InterruptCleanup::remove(m_temporaryHome);
    InterruptCleanup::remove(PhoneWorld::folderFor(m_temporaryHome));
    std::error_code ignored;
    std::filesystem::remove_all(m_temporaryHome, ignored);
    std::filesystem::remove_all(PhoneWorld::folderFor(m_temporaryHome), ignored);
    m_temporaryHome.clear();
}

void Launcher::listMissedPictures() {
    if (!m_options.log)
        return;
    std::lock_guard guard(pictureMisses().lock);
    for (const auto& [name, times] : pictureMisses().names)
        m_err << PictureMisses::kLinePrefix << name
              << (times > 1 ? " (" + std::to_string(times) + " times)" : "") << "\n";
    m_err.flush();
}

bool Launcher::fail(int code, const std::string& line) {
    if (m_exitCode == kSuccess)
        m_exitCode = code;
    m_lastFailure = stable(line);
    m_err << "lirvo: " << m_scriptPlace << m_lastFailure << std::endl;
    return false;
}

std::string Launcher::visibleScreenName() const {
    return kit::visibleScreenName();
}

// ===================================================================
// The run
// ===================================================================

int Launcher::run() {
    if (m_options.help) {
        m_out << LauncherHelp::full();
        return kSuccess;
    }
    if (m_options.listJourneys) {
        for (const Journey& journey : Journeys::all())
            m_out << journey.name << "  " << journey.summary << "\n";
        return kSuccess;
    }
    if (!m_options.journey.empty() && !Journeys::find(m_options.journey)) {
        fail(kUsage, "no journey named " + m_options.journey + " (see --list-journeys)");
        return m_exitCode;
    }
    // Everything that can be refused is refused before anything runs.
    if (!m_options.scriptFile.empty() && !loadScript(m_options.scriptFile))
        return m_exitCode;
    if (m_options.scriptFile.empty() &&
        !journeyFits(
            *Journeys::find(m_options.journey.empty() ? Journeys::kDefaultJourney : m_options.journey)))
        return m_exitCode;
    if (!homeWritable())
        return m_exitCode;
    if (!prepare())
        return m_exitCode;
    // However the run ends.
    struct AtEnd {
        Launcher& launcher;
        ~AtEnd() { launcher.listMissedPictures(); }
    } atEnd{*this};
    if (m_options.scriptFile.empty()) {
        const Journey* journey =
            Journeys::find(m_options.journey.empty() ? Journeys::kDefaultJourney : m_options.journey);
        for (const std::string& line : journey->beforeLaunch)
            if (!step(line))
                return m_exitCode;
    }
    if (!launchApp())
        return m_exitCode;
    bool ok = m_options.scriptFile.empty() ? runJourney() : runScript();
    // On a terminal the prompt follows, after a failed step too, so that what it left can be looked
    // at; the run still ends with the failure's code. A service that stopped answering or a failure
    // nobody caught ends the run here.
    if ((ok || m_exitCode == kStepFailed) && onTerminal()) {
        const int failed = m_exitCode;
        m_interactive = true;
        runPrompt();
        if (failed != kSuccess)
            m_exitCode = failed;
    }
    releaseHeldReplies();
    return m_exitCode;
}

bool Launcher::prepare() {
    // The app's log (with --log): a missed picture is listed once at the end
    // of the run rather than at every screen that asks for it.
    {
        std::lock_guard guard(pictureMisses().lock);
        pictureMisses().names.clear();
    }
    core::Log::setSink([log = m_options.log](const std::string& line) {
        if (!pictureMisses().take(line) && log)
            std::fprintf(stderr, "%s\n", line.c_str());
    });
    core::dates::setTimeZone(kTimeZone);
    std::optional<core::Date> now = core::dates::parse(m_options.now, kNowPattern);
    if (!now)
        return fail(kUsage, "--now is \"yyyy-MM-dd HH:mm\" (Asia/Shanghai), not \"" + m_options.now + "\"");
    core::Clock::useManual(*now);
    // Codes drawn on the phone (the feedback's check code) are the same on every run.
    core::RandomSource::useSeed(kRandomSeed);

    // The booking stand-in checks its data files as it starts, much of a
    // launch's own work, and the Kite stand-in makes its TLS identity (a key,
    // a signed certificate, the library's first use of its algorithms): each
    // starts on a thread of its own while the other stand-ins start here.
    // What failed is told in the order they are listed.
    std::string serviceError;
    bool serviceUp = false;
    std::string phoneError;
    std::optional<bool> phoneReady; // not yet made
    {
        // Joined however the block ends.
        std::jthread serviceStart;
        if (m_options.service.empty())
            serviceStart =
                startStandInAside([this](std::string* error) { return m_service.startEmbedded(error); },
                                  serviceUp, serviceError, "the booking stand-in");
        else
            serviceUp = m_service.useRunning(m_options.service, &serviceError);
        std::string analyticsError;
        std::string kiteError;
        std::string robinError;
        bool kiteUp = false;
        std::jthread kiteStart = startStandInAside([this](std::string* error) { return m_kite.start(error); },
                                                   kiteUp, kiteError, "the Kite stand-in");
        const bool analyticsUp = m_analytics.start(&analyticsError);
        const bool robinUp = analyticsUp && m_robinWeb.start(&robinError);
        // The embedded booking stand-in and the Kite one are the last to be ready: the phone
        // is made meanwhile (it shares nothing with either start), and a failure there is
        // told after the stand-ins'.
        if (serviceStart.joinable())
            phoneReady = setUpPhone(&phoneError);
        kiteStart.join();
        if (serviceStart.joinable())
            serviceStart.join();
        if (!serviceUp)
            return fail(kServiceFailed, serviceError);
        if (!analyticsUp)
            return fail(kServiceFailed, analyticsError);
        std::string roomsError;
        if (!m_options.roomsService.empty() &&
            !m_service.useRoomsService(m_options.roomsService, &roomsError))
            return fail(kServiceFailed, roomsError);
        if (!kiteUp)
            return fail(kServiceFailed, kiteError);
        if (!robinUp)
            return fail(kServiceFailed, "the microblog's web stand-in cannot start: " + robinError);
    }
    if (phoneReady == false)
        return fail(kUsage, phoneError);
    // The request lines come from the client's own record of what it sent.
    SentRequestLog::reset();
    SentRequestLog::setEnabled(true);
    const core::Value base(m_service.baseAddress());
    for (const char* key : {Constants::kAPIHostKey, Constants::kWWWAPIHostKey, Constants::kOpenGatewayHostKey,
                            Constants::kUnionAPIHostKey, Constants::kImageHostKey})
        core::Settings::setOverride(key, base);
    // The room prices may come from a host of their own.
    if (!m_service.roomsAddress().empty())
        core::Settings::setOverride(Constants::kWWWAPIHostKey, core::Value(m_service.roomsAddress()));
    core::Settings::setOverride(LirvoVersionManager::kStorePageAddressKey,
                                core::Value(m_service.baseAddress() + "/store/lirvo"));
    core::Settings::setOverride(RobinSDK::kOpenPlatformHostSetting, core::Value(m_robinWeb.origin()));
    core::Settings::setOverride(InPageLink::kMobileWebHostKey, base);
    // The phone is on Wi-Fi, whatever the machine's interfaces say.
    net::NetworkReachability::setFlagProvider(
        [](const net::NetworkReachability::Target&) -> std::optional<std::uint32_t> {
            return net::ReachabilityFlag::kReachable;
        });
    if (!phoneReady && !setUpPhone(&phoneError))
        return fail(kUsage, phoneError);
    return true;
}

// The phone and its home, made while the booking stand-in reads its data.
bool Launcher::setUpPhone(std::string* error) {
    std::string home = m_options.home;
    if (home.empty()) {
        // The process id in the name tells whose folder it is.
        std::string pattern = temporaryFolder() + "/lirvo-home-" + std::to_string(getpid()) + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = "no temporary home folder can be made: " + std::string(std::strerror(errno));
            return false;
        }
        home = m_temporaryHome = pattern;
        // A launcher ended by a signal (INT, TERM, HUP, QUIT) leaves neither folder behind.
        InterruptCleanup::add(m_temporaryHome);
        InterruptCleanup::add(PhoneWorld::folderFor(m_temporaryHome));
    } else {
        std::error_code failure;
        std::filesystem::create_directories(home, failure);
        if (failure) {
            *error = "the home folder " + home + " cannot be made: " + failure.message();
            return false;
        }
    }
    core::FileSystem::setHome(home);
    forgetSharedState();
    // The phone is where --position puts it, allowed to say so, for the whole run.
    location::LocationSimulator::shared().reset();
    location::LocationSimulator::shared().setPosition({m_options.latitude, m_options.longitude});
    // The phone's address book: a few invented people, and the user says yes when asked.
    contacts::AddressBook::resetForTesting();
    contacts::AddressBook::setAccessAnswer(true);
    contacts::AddressBook::setPeople(phonePeople());
    // The phone has a camera; the `camera` command takes its picture.
    photos::ImagePickerController::resetForTesting();
    photos::ImagePickerController::setSourceTypeAvailable(photos::ImagePickerController::SourceType::Camera,
                                                          true);
    // Its photo library: the albums of app/photo_library.json.
    if (!PhotoLibrary::install(error))
        return false;
    kit::resetPhone({{320, static_cast<double>(m_options.screenHeight)}, m_options.system});
    // A button that shows only a picture reads as its picture's name.
    ui::test::setReadsPictureButtons(true);
    return m_world.setUp(home, m_options.installed.value_or(PhoneWorld::defaultInstalled()),
                         m_options.appSwitching, error);
}

bool Launcher::launchApp(const std::string& header) {
    m_backgroundObserver = core::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidEnterBackgroundNotification, nullptr, [](const core::Notification&) {
            const auto until = Clock::now() + std::chrono::seconds(2);
            while ((UsageStatsInternal::creatQueue().operationCount() > 0 ||
                    UsageStatsInternal::savesPending()) &&
                   Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    m_app = AppDelegate::create();
    m_appStarted = true;
    kit::finishLaunching(m_app);
    m_running = true;
    // The launch's own work settles before the app becomes active, so the
    // version check (which stays off the network while other requests are
    // on it) goes out the same way on every run. The clock stays: a phone
    // makes the app active at once, before the launch's animations end and
    // before the analytics' one-second fallback takes the launch for a
    // start that never became active.
    bool ok = settle(false);
    if (ok) {
        kit::becomeActive();
        ok = settle();
    }
    printStep(header);
    return ok;
}

void Launcher::endApp() {
    settle();
    core::UserDefaults::standard().synchronize();
    m_app.reset();
    kit::resetPhone({{320, static_cast<double>(m_options.screenHeight)}, m_options.system});
    forgetSharedState();
    m_world.clientEnded();
    m_running = false;
    std::fill(m_callsSeen.begin(), m_callsSeen.end(), 0);
}

bool Launcher::kiteAnalyticsQuiet() {
    constexpr int kQuietRounds = 3;
    std::size_t seen = m_kite.allRequests().size();
    for (int quiet = 0; quiet < kQuietRounds;) {
        drainKiteAnalytics();
        core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode, std::chrono::milliseconds(2));
        kit::settle();
        // A request `service hold` keeps waiting at the service does not count (it would never end).
        if (requestsInFlight() || net::URLConnection::runningCount() > 0)
            return false;
        const std::size_t now = m_kite.allRequests().size();
        quiet = now == seen ? quiet + 1 : 0;
        seen = now;
    }
    return true;
}

std::string Launcher::unansweredMessage() const {
    // The client's own record names what it still waits for.
    std::vector<std::string> waiting;
    for (const std::string& request : SentRequestLog::unfinished()) {
        const std::size_t query = request.find('?');
        waiting.push_back(request.substr(0, query));
    }
    std::ostringstream limit;
    limit << m_options.requestLimitSeconds << " s";
    // The pages the web views wait for.
    for (const std::string& page : web::WebView::loadingAddresses())
        waiting.push_back("the page " + page.substr(0, page.find('?')));
    if (waiting.empty())
        return "a request got no answer within " + limit.str();
    // Without the query: it may carry a login key.
    return "no answer within " + limit.str() + " to " + join(waiting, ", ");
}

bool Launcher::settle(bool finishAnimations) {
    const auto start = Clock::now();
    const auto busy = [this] {
        return contacts::AddressBook::answersInFlight() > 0 || requestsInFlight() ||
               LirvoVersionManager::runningJobs() > 0 || picturesLoading() ||
               AppDelegate::runningTokenReports() > 0 || UsageStats::busy() || loadsInFlight();
    };
    int animationSteps = 0;
    int lateRounds = 0;
    for (;;) {
        // The address book answers and reads on threads of its own; they end
        // before the main thread takes what they handed back.
        contacts::AddressBook::waitForAnswers();
        core::GlobalQueue::waitUntilIdle();
        kit::settle();
        if (busy()) {
            if (Clock::now() - start > std::chrono::duration<double>(m_options.requestLimitSeconds))
                return fail(kServiceFailed, unansweredMessage());
            // Until the main loop has work, or for a job on a thread of its own (the version
            // check, the analytics' saving) until it ends: those end without waking the main
            // loop. A look at the counters is cheap, a round of the step is not.
            const auto waitEnds = Clock::now() + std::chrono::milliseconds(2);
            while (!core::RunLoop::main().runModeWithin(core::RunLoop::kDefaultMode,
                                                        std::chrono::microseconds(250)) &&
                   busy() && Clock::now() < waitEnds) {
            }
            continue;
        }
        // One animation end at a time: a completion may start a request,
        // whose answer comes before the next slide ends.
        if (finishAnimations && animationSteps++ < kMaxAnimationSteps && kit::finishNextAnimation())
            continue;
        // The Kite layer's analytics (started with the Kite bridge) record,
        // store, ask their reachability thread and post on threads of their
        // own: the step ends once what they were handed has been posted and
        // nothing more has reached the Kite stand-in for a few rounds. That
        // holds after a relaunch too, which forgot the bridge but not the engine.
        if (kiteAnalyticsStarted() && !kiteAnalyticsQuiet())
            continue;
        // A thread can hand work to the main loop after the look above (a
        // request posts its report and only then leaves the queue): the step
        // ends only once a last pass finds nothing to run.
        if (kit::settle() > 0 && lateRounds++ < kMaxLateRounds)
            continue;
        break;
    }
    return true;
}

// ===================================================================
// Steps
// ===================================================================

bool Launcher::step(const std::string& line) {
    std::string error;
    std::optional<Command> command = Command::parse(line, &error);
    if (!command) {
        if (!error.empty())
            return fail(kStepFailed, error);
        return true;
    }
    return runCommand(*command);
}

bool Launcher::runCommand(const Command& command) {
    bool ok = false;
    const std::size_t reportsBefore = ui::test::unsettledWork().size();
    try {
        ok = execute(command);
        // Time that cannot move on (a timer always due again) ends the step with what the kit saw,
        // rather than the run spinning on.
        const std::vector<std::string>& reports = ui::test::unsettledWork();
        for (std::size_t at = reportsBefore < reports.size() ? reportsBefore : reports.size();
             at < reports.size(); ++at) {
            if (reports[at].rfind("timers kept coming due", 0) == 0)
                return fail(kStepFailed, command.text() + ": " + reports[at]);
        }
    } catch (const std::exception& failure) {
        const std::string name = ui::platformClassName(typeid(failure));
        ui::UncaughtExceptionHandler::report(
            {name, failure.what(), ui::UncaughtExceptionHandler::currentCallStack()});
        return fail(kUncaughtFailure, "uncaught failure in the app: " + name + ": " + failure.what());
    } catch (...) {
        ui::UncaughtExceptionHandler::report(
            {"unknown", "", ui::UncaughtExceptionHandler::currentCallStack()});
        return fail(kUncaughtFailure, "uncaught failure in the app");
    }
    return ok;
}

bool Launcher::execute(const Command& command) {
    using Kind = Command::ArgumentKind;
    const std::string& verb = command.verb;
    const std::string& argument = command.argument;
    std::vector<std::string> notes;
    auto done = [&](bool settled) {
        printStep(command.text(), notes);
        return settled;
    };

    if (verb == "relaunch") {
        if (m_running)
            endApp();
        // The launch prints its own step, under this command's name.
        return launchApp("relaunch");
    }
    if (verb == "requests") {
        notes.push_back("all requests:");
        std::vector<booking::LoggedRequest> all = m_service.allRequests();
        for (const auto& request : all) {
            std::string line = "  " + request.method + " " + request.path;
            for (const auto& field : request.params().items())
                line += " " + field.name + "=" + oneLine(field.value);
            notes.push_back(line);
        }
        for (const auto& request : m_kite.allRequests())
            notes.push_back("  " + KiteStandIn::describe(request));
        printStep(command.text(), notes);
        return true;
    }
    if (command.occurrence > 1 && verb != "tap")
        return fail(kStepFailed, "only tap takes an occurrence number: " + command.text());
    bool worldCommand = false;
    const bool worldDone = executeWorld(command, &worldCommand);
    if (worldCommand)
        return worldDone;
    if (std::optional<bool> handled = executeServiceStep(command))
        return *handled;
    if (!m_running) {
        if (verb != "expect" && verb != "dump" && verb != "wait" && verb != "remember-login")
            return fail(kStepFailed, "the app is not running (relaunch it): " + command.text());
    }

    // An alert takes every touch: a command a finger gives says so rather than that nothing is there.
    static const char* const kTouches[] = {"scroll-to-end", "pull",      "tap-at",    "drag",
                                           "long-press",    "tap-pin",   "swipe-row", "drag-back",
                                           "open-hotel",    "book-plan", "tap-bar",   "clear",
                                           "open-guests",   "type-code", "type-sms"};
    if (std::find(std::begin(kTouches), std::end(kTouches), verb) != std::end(kTouches)) {
        if (const std::string alert = alertInTheWay(command); !alert.empty())
            return fail(kStepFailed, alert);
    }
    if (verb == "tap") {
        bool tapped = false;
        if (command.kind == Kind::Text)
            tapped = kit::tapText(argument, command.occurrence - 1);
        else if (command.kind == Kind::Action)
            tapped = kit::tapAction(argument);
        else
            return fail(kStepFailed, "tap takes \"TEXT\" or [action:]: " + command.text());
        if (!tapped) {
            if (const std::string alert = alertInTheWay(command); !alert.empty())
                return fail(kStepFailed, alert);
            return fail(kStepFailed, "nothing to tap on the screen for " + command.text());
        }
        return done(settle());
    }
    if (std::optional<bool> handled = executeShellStep(command))
        return *handled;
    if (std::optional<bool> handled = executeBookingStep(command))
        return *handled;
    if (std::optional<bool> handled = executeKiteStep(command))
        return *handled;
    if (std::optional<bool> handled = executeReachStep(command))
        return *handled;
    if (verb == "sms" || verb == "type-sms") {
        // The phone's inbox: the last text message the embedded service sent
        // to the number (a password-reset code), printed or typed by the user.
        booking::BookingServer* server = m_service.server();
        if (server == nullptr)
            return fail(kStepFailed, "text messages stay with the service at " + m_service.baseAddress());
        if (command.kind != Kind::Word && command.kind != Kind::Text)
            return fail(kStepFailed, verb + " takes a mobile number: " + command.text());
        const std::string code = server->resetCodeFor(argument);
        if (code.empty())
            return fail(kStepFailed, "the service sent no text message to " + argument);
        if (verb == "sms") {
            notes.push_back("sms to " + argument + ": 验证码 " + code);
            return done(true);
        }
        if (!kit::typeText(code))
            return fail(kStepFailed, "nothing on the screen takes the typing of " + command.text());
        return done(settle());
    }
    if (verb == "type-code") {
        // The feedback screen's check code, as the user reads it off the screen.
        auto feedback = std::dynamic_pointer_cast<FeedBackViewController>(kit::visibleScreen());
        if (!feedback)
            return fail(kStepFailed, "no check code is shown on " + kit::visibleScreenName());
        if (!kit::typeText(feedback->YanZhengMa()))
            return fail(kStepFailed, "nothing on the screen takes the typing of the check code");
        return done(settle());
    }
    if (verb == "type") {
        if (command.kind != Kind::Text)
            return fail(kStepFailed, "type takes \"TEXT\": " + command.text());
        // What goes into a password field is not echoed in the transcript.
        const ui::TextField* field = ui::test::editingField();
        const std::string shown = field && field->isSecureTextEntry() ? "type \"***\"" : command.text();
        // One character at a time, the app settling after each as it would
        // between a person's key presses: a screen that asks the service at
        // every key sees each answer before the next key, on every run.
        bool taken = argument.empty() && kit::typeText(argument);
        bool settled = true;
        for (std::size_t at = 0; at < argument.size() && settled;) {
            std::size_t length = 1;
            while (at + length < argument.size() &&
                   (static_cast<unsigned char>(argument[at + length]) & 0xC0) == 0x80)
                ++length;
            const bool key = kit::typeText(argument.substr(at, length));
            at += length;
            if (key) {
                taken = true;
                settled = settle();
            }
        }
        if (!taken)
            return fail(kStepFailed, "nothing on the screen takes the typing of " + shown);
        printStep(shown, notes);
        return settled;
    }
    if (verb == "back") {
        // The user taps the back control the screen shows, as nothing else can go back.
        if (const std::string alert = alertInTheWay(command); !alert.empty())
            return fail(kStepFailed, alert);
        if (!kit::back())
            return fail(kStepFailed, "no back control on the screen of " + kit::visibleScreenName() +
                                         " (drag-back drags a screen away where it follows the finger)");
        return done(settle());
    }
    if (verb == "press") {
        if (command.kind != Kind::Text || !kit::pressAlertButton(argument))
            return fail(kStepFailed, "no open alert has a button " + command.text());
        return done(settle());
    }
    if (verb == "scroll-to-end" || verb == "pull") {
        if (!(verb == "pull" ? kit::pull() : kit::scrollToEnd()))
            return fail(kStepFailed, "nothing on the screen scrolls");
        return done(settle());
    }
    if (verb == "wait") {
        if (const std::string error = argumentError(command); !error.empty())
            return fail(kStepFailed, error);
        const double seconds = std::strtod(argument.c_str(), nullptr);
        if (core::Clock::now().timeIntervalSince1970() + seconds >= LauncherOptions::kClockEnd)
            return fail(kStepFailed, "wait would take the clock past the year " +
                                         std::to_string(LauncherOptions::kLastYear) + ": " + command.text());
        kit::advance(seconds);
        return done(settle());
    }
    if (verb == "camera") {
        if (!CameraPicture::take())
            return fail(kStepFailed, "no camera is open");
        return done(settle());
    }
    if (verb == "shake") {
        const std::size_t vibrations = ui::Application::shared().vibrationCount();
        kit::shake();
        const bool settled = settle();
        if (ui::Application::shared().vibrationCount() > vibrations)
            notes.push_back("the phone vibrates");
        return done(settled);
    }
    if (verb == "push") {
        const core::Value userInfo = json::JSONValue(argument);
        if (!userInfo.isDictionary())
            return fail(kStepFailed, "push takes a JSON object: " + command.text());
        // What the notification starts (an order lookup) ends before the app
        // becomes active, so the version check that follows meets an idle network.
        kit::receiveRemoteNotification(userInfo, [this] { settle(); });
        return done(settle());
    }
    if (verb == "dump") {
        std::string tree = kit::dump();
        for (std::size_t start = 0; start < tree.size();) {
            std::size_t end = tree.find('\n', start);
            if (end == std::string::npos)
                end = tree.size();
            notes.push_back(tree.substr(start, end - start));
            start = end + 1;
        }
        return done(true);
    }
    if (verb == "compose") {
        // The user leaves the SMS or mail composer on show.
        std::string reason;
        if (command.kind != Kind::Word || !kit::finishComposer(argument, &reason))
            return fail(kStepFailed, (reason.empty() ? "compose takes sent, cancelled or failed" : reason) +
                                         ": " + command.text());
        return done(settle());
    }
    if (verb == "expect") {
        if (command.kind != Kind::Text)
            return fail(kStepFailed, "expect takes \"TEXT\": " + command.text());
        if (!onScreen(argument))
            return fail(kStepFailed, "expected " + command.text().substr(7) + " is not on the screen");
        return done(true);
    }
    if (verb == "crash") {
        if (command.kind != Kind::Text)
            return fail(kStepFailed, "crash takes \"REASON\": " + command.text());
        // The handler's own path, as a failure nobody caught takes it.
        const bool recorded = ui::UncaughtExceptionHandler::report(
            {"NSGenericException", argument, {"0   lirvo   -[Launcher crash:]", "1   lirvo   main"}});
        endApp();
        notes.push_back(std::string("the app ended: NSGenericException: ") + argument +
                        (recorded ? "" : " (no handler was installed)"));
        return done(true);
    }
    if (std::optional<bool> done = executePhoneCommand(command))
        return *done;
    return fail(kStepFailed, "unknown command: " + command.text());
}

// ===================================================================
// The navigation shell: tabs, the camera, drags and placeholders' actions
// ===================================================================

std::optional<bool> Launcher::executeShellStep(const Command& command) {
    using Kind = Command::ArgumentKind;
    const std::string& verb = command.verb;
    const std::string& argument = command.argument;
    std::vector<std::string> notes;
    auto done = [&](bool settled) {
        printStep(command.text(), notes);
        return settled;
    };

    if (verb == "tap-tab") {
        if (command.kind == Kind::Word && argument == "camera") {
            if (!kit::tapCamera())
                return fail(kStepFailed, "no camera button to tap on the screen");
            return done(settle());
        }
        char* end = nullptr;
        const long index = std::strtol(argument.c_str(), &end, 10);
        if (command.kind != Kind::Word || end == argument.c_str() || *end != '\0' || index < 1)
            return fail(kStepFailed, "tap-tab takes a tab number (1 the first) or camera: " + command.text());
        // The user cannot reach the tab bar under an alert.
        if (const std::string alert = alertInTheWay(command); !alert.empty())
            return fail(kStepFailed, alert);
        if (index > 100 || !kit::tapTab(static_cast<int>(index) - 1))
            return fail(kStepFailed, "no tab " + argument + " to tap on the screen");
        return done(settle());
    }
    if (verb == "drag-back") {
        double points = kDragBackPoints;
        if (command.kind == Kind::Word) {
            char* end = nullptr;
            points = std::strtod(argument.c_str(), &end);
            if (end == argument.c_str() || *end != '\0' || !(points > -1e6 && points < 1e6))
                return fail(kStepFailed, "drag-back takes the points to drag: " + command.text());
        } else if (command.kind != Kind::None) {
            return fail(kStepFailed, "drag-back takes the points to drag: " + command.text());
        }
        std::string reason;
        bool settled = true;
        if (!kit::dragBack(
                points, [&] { settled = settle(); }, &notes, &reason))
            return fail(kStepFailed, "drag-back: " + reason);
        for (auto& note : notes)
            note = "posted: " + note;
        return done(settled);
    }
    if (verb == "act") {
        std::vector<std::string> words;
        std::istringstream in(argument);
        for (std::string word; in >> word;)
            words.push_back(word);
        if (command.kind != Kind::Word || words.empty())
            return fail(kStepFailed, "act takes an action and its arguments: " + command.text());
        const std::string action = words.front();
        words.erase(words.begin());
        std::string note;
        const bool acted = action == "hotel"         ? openHotelFromList(words, &note)
                           : action == "my-comments" ? openMyCommentsFromUserCentre(words, &note)
                                                     : kit::act(action, words, &note);
        if (!acted)
            return fail(kStepFailed, "act: " + note);
        notes.push_back("act: " + note);
        return done(settle());
    }
    return std::nullopt;
}

void Launcher::printShellState() {
    if (std::optional<kit::TabInfo> tab = kit::selectedTab()) {
        // As tap-tab counts: 1 the first.
        m_out << "tab: " << tab->index + 1;
        if (!tab->icon.empty())
            m_out << " " << tab->icon;
        if (tab->barHidden)
            m_out << " (bar hidden)";
        m_out << "\n";
    }
    for (const std::string& overlay : kit::loadingOverlays())
        m_out << "loading: " << oneLine(overlay) << "\n";
}

namespace {

// The numbers of a word argument ("160 300"); nullopt unless there are
// exactly `count` of them.
std::optional<std::vector<double>> numbers(const std::string& text, std::size_t count) {
    std::vector<double> values;
    const char* at = text.c_str();
    for (;;) {
        while (*at == ' ' || *at == '\t')
            ++at;
        if (*at == '\0')
            break;
        char* end = nullptr;
        const double value = std::strtod(at, &end);
        if (end == at || !std::isfinite(value) || (*end != '\0' && *end != ' ' && *end != '\t'))
            return std::nullopt;
        values.push_back(value);
        at = end;
    }
    if (values.size() != count)
        return std::nullopt;
    return values;
}

} // namespace

std::optional<bool> Launcher::executePhoneCommand(const Command& command) {
    using Kind = Command::ArgumentKind;
    const std::string& verb = command.verb;
    if (verb == "tap-at") {
        auto point = command.kind == Kind::Word ? numbers(command.argument, 2) : std::nullopt;
        if (!point)
            return fail(kStepFailed, "tap-at takes a point of the screen, X Y: " + command.text());
        if (!kit::tapAt({(*point)[0], (*point)[1]}))
            return fail(kStepFailed, "nothing takes a touch at " + command.argument);
    } else if (verb == "drag") {
        auto values = command.kind == Kind::Word ? numbers(command.argument, 4) : std::nullopt;
        if (!values)
            return fail(kStepFailed, "drag takes a start and a distance, X Y DX DY: " + command.text());
        if (!kit::dragAt({(*values)[0], (*values)[1]}, {(*values)[2], (*values)[3]}))
            return fail(kStepFailed, "nothing follows a drag at " + command.argument);
    } else if (verb == "long-press") {
        auto point = command.kind == Kind::Word ? numbers(command.argument, 2) : std::nullopt;
        if (!point)
            return fail(kStepFailed, "long-press takes a point of the screen, X Y: " + command.text());
        if (!mapPage::longPressAt({(*point)[0], (*point)[1]}))
            return fail(kStepFailed, "nothing takes a long press at " + command.argument);
    } else if (verb == "tap-pin") {
        auto number = command.kind == Kind::Word ? numbers(command.argument, 1) : std::nullopt;
        if (!number || (*number)[0] < 1 || (*number)[0] != std::floor((*number)[0]))
            return fail(kStepFailed,
                        "tap-pin takes the number of a pin on the map (1 the first): " + command.text());
        std::string reason;
        if (!mapPage::tapPin(static_cast<std::size_t>((*number)[0]), &reason))
            return fail(kStepFailed, "tap-pin: " + reason);
    } else if (verb == "swipe-row") {
        auto row = command.kind == Kind::Word ? numbers(command.argument, 1) : std::nullopt;
        if (!row || (*row)[0] < 1 || (*row)[0] > 10000 || (*row)[0] != std::floor((*row)[0]))
            return fail(kStepFailed,
                        "swipe-row takes a row of the table in view, N (1 the first): " + command.text());
        if (!kit::swipeRow(static_cast<int>((*row)[0]) - 1))
            return fail(kStepFailed, "no row " + command.argument + " can be swiped");
    } else if (verb == "background") {
        kit::enterBackground();
    } else if (verb == "foreground") {
        kit::enterForeground();
    } else {
        return std::nullopt;
    }
    const bool settled = settle();
    printStep(command.text());
    return settled;
}

std::string Launcher::alertInTheWay(const Command& command) {
    const std::vector<ui::test::AlertInfo> alerts =
        m_running ? kit::alerts() : std::vector<ui::test::AlertInfo>{};
    if (alerts.empty())
        return {};
    // An alert without a title is known by its message.
    const ui::test::AlertInfo& alert = alerts.front();
    const std::string name = oneLine(alert.title.empty() ? alert.message : alert.title);
    return "an alert is in the way of " + command.text() + ": " + name + " (press one of its buttons first)";
}

bool Launcher::onScreen(const std::string& text) const {
    if (!m_running)
        return false;
    std::vector<std::string> seen = kit::visibleTexts();
    seen.push_back(kit::visibleScreenName());
    seen.push_back(kit::title());
    for (const auto& name : kit::uncontrolledViews())
        seen.push_back(name);
    for (const auto& alert : kit::alerts()) {
        seen.push_back(alert.title);
        seen.push_back(alert.message);
        seen.insert(seen.end(), alert.buttons.begin(), alert.buttons.end());
    }
    return std::find(seen.begin(), seen.end(), text) != seen.end();
}

// ===================================================================
// Journeys, scripts, the prompt
// ===================================================================

bool Launcher::runJourney() {
    const std::string name = m_options.journey.empty() ? Journeys::kDefaultJourney : m_options.journey;
    const Journey* journey = Journeys::find(name);
    for (const std::string& line : journey->commands) {
        if (!step(line))
            return false;
    }
    return true;
}

bool Launcher::loadScript(const std::string& path) {
    // "-": the lines come from standard input.
    if (path == "-")
        return readScript(std::cin, "-");
    std::error_code failure;
    const std::filesystem::file_status status = std::filesystem::status(path, failure);
    if (!std::filesystem::exists(status))
        return fail(kUsage, "the script " + path + " does not exist");
    if (std::filesystem::is_directory(status))
        return fail(kUsage, "the script " + path + " is a folder, not a file of commands");
    std::ifstream file(path);
    if (!file)
        return fail(kUsage, "the script " + path + " cannot be read: " + std::strerror(errno));
    return readScript(file, path);
}

bool Launcher::readScript(std::istream& file, const std::string& path) {
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        m_scriptLines.push_back(line);
        std::string error;
        const std::optional<Command> command = Command::parse(line, &error);
        if (!command && error.empty())
            continue;
        if (command && !LauncherHelp::command(command->verb))
            error = "unknown command: " + command->verb + " (lirvo --help lists the commands)";
        else if (command)
            error = argumentError(*command);
        // Against a running service the stand-in's reply script and inbox are not there.
        if (error.empty() && command && !m_options.service.empty() &&
            (command->verb == "service" || command->verb == "sms" || command->verb == "type-sms"))
            error = command->verb + " works with the embedded booking stand-in, not with --service " +
                    m_options.service;
        if (!error.empty())
            return fail(kUsage, path + ":" + std::to_string(number) + ": " + error);
    }
    if (file.bad())
        return fail(kUsage, "the script " + path + " cannot be read: " + std::strerror(errno));
    return true;
}

std::string Launcher::argumentError(const Command& command) {
    // Every numbered command counts from 1: a line written when some counted from 0 fails here,
    // before the run, rather than picking the next row.
    static const char* const kNumbered[] = {"open-hotel", "book-plan", "swipe-row", "tap-tab", "tap-pin"};
    if (std::find(std::begin(kNumbered), std::end(kNumbered), command.verb) != std::end(kNumbered) &&
        !(command.verb == "tap-tab" && command.argument == "camera")) {
        const std::string& argument = command.argument;
        const bool number = command.kind == Command::ArgumentKind::Word && !argument.empty() &&
                            argument.size() <= 5 && std::all_of(argument.begin(), argument.end(), [](char c) {
                                return std::isdigit(static_cast<unsigned char>(c));
                            });
        if (!number)
            return command.verb + " takes a number, 1 the first" +
                   (command.verb == "tap-tab" ? std::string(" (or camera)") : std::string()) + ": " +
                   command.text();
        if (std::stoi(argument) == 0)
            return command.verb + " counts from 1 (1 the first), not from 0: " + command.text();
    }
    if (command.verb == "wait") {
        const std::string& argument = command.argument;
        char* end = nullptr;
        const double seconds = std::strtod(argument.c_str(), &end);
        if (command.kind != Command::ArgumentKind::Word || end == argument.c_str() || *end != '\0' ||
            !std::isfinite(seconds) || seconds < 0 || seconds > kMaxWaitSeconds)
            return "wait takes seconds, 0 to ten years (" +
                   std::to_string(static_cast<long>(kMaxWaitSeconds)) + "): " + command.text();
    }
    return {};
}

bool Launcher::journeyFits(const Journey& journey) {
    std::vector<std::string> needs;
    std::vector<std::string> given;
    const JourneyNeeds& need = journey.needs;
    bool fits = true;
    if (need.freshHome) {
        needs.push_back("a fresh home");
        // A kept home is fresh while it is empty (its pasteboards' folder too).
        std::error_code failure;
        for (const std::string& folder : {m_options.home, PhoneWorld::folderFor(m_options.home)}) {
            if (!m_options.home.empty() && std::filesystem::is_directory(folder, failure) &&
                !std::filesystem::is_empty(folder, failure)) {
                fits = false;
                given.push_back("a home (--home " + m_options.home + ") that holds an earlier run");
                break;
            }
        }
    }
    if (need.defaultScreen) {
        needs.push_back("the default screen (320x568)");
        if (m_options.screenHeight != LauncherOptions::kDefaultScreenHeight) {
            fits = false;
            given.push_back("--screen 320x" + std::to_string(m_options.screenHeight));
        }
    }
    if (need.defaultClock) {
        needs.push_back(std::string("the default clock (--now ") + LauncherOptions::kDefaultNow + ")");
        if (m_options.now != LauncherOptions::kDefaultNow) {
            fits = false;
            given.push_back("--now " + m_options.now);
        }
    }
    // Told only to a run with another clock: the default one is on the first of its month.
    if (need.firstOfMonth && !need.defaultClock && m_options.now != LauncherOptions::kDefaultNow) {
        needs.push_back("a clock on the first day of a month (--now yyyy-MM-01 HH:mm)");
        if (m_options.now.size() < 10 || m_options.now.compare(8, 2, "01") != 0) {
            fits = false;
            given.push_back("--now " + m_options.now);
        }
    }
    if (need.defaultSystem) {
        needs.push_back("the default system (7.0)");
        if (m_options.system != LauncherOptions::kDefaultSystem) {
            fits = false;
            given.push_back("--system " + m_options.system);
        }
    }
    if (need.defaultInstalled) {
        needs.push_back("the peer apps installed by default (no --installed)");
        if (m_options.installed && *m_options.installed != PhoneWorld::defaultInstalled()) {
            fits = false;
            given.push_back("--installed " + (m_options.installed->empty()
                                                  ? std::string("none")
                                                  : join(*m_options.installed, ",")));
        }
    }
    if (fits)
        return true;
    std::string line = journey.name + " needs ";
    for (std::size_t i = 0; i < needs.size(); ++i)
        line += (i == 0 ? "" : i + 1 == needs.size() ? " and " : ", ") + needs[i];
    return fail(kUsage, line + "; this run has " + join(given, " and "));
}

bool Launcher::homeWritable() {
    if (m_options.home.empty())
        return true;
    // The home and, beside it, the folder of the phone's pasteboards.
    for (const std::string& folder : {m_options.home, PhoneWorld::folderFor(m_options.home)}) {
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        if (failure)
            return fail(kUsage, "the home folder " + folder + " cannot be made: " + failure.message());
        if (!std::filesystem::is_directory(folder, failure))
            return fail(kUsage, "the home folder " + folder + " is not a folder");
        std::string probe = folder + "/.lirvo-write-check-XXXXXX";
        const int fd = mkstemp(probe.data());
        if (fd < 0)
            return fail(kUsage, "the home folder " + folder + " cannot be written: " + std::strerror(errno));
        close(fd);
        unlink(probe.c_str());
    }
    return true;
}

bool Launcher::promptCommand(const Command& command, bool* quit) {
    *quit = false;
    if (command.verb == "quit" || command.verb == "exit") {
        *quit = true;
        return true;
    }
    if (command.verb != "help" && command.verb != "?")
        return false;
    if (command.kind == Command::ArgumentKind::None)
        m_out << LauncherHelp::commandList();
    else
        m_out << LauncherHelp::explain(command.argument);
    m_out.flush();
    return true;
}

bool Launcher::runScript() {
    int number = 0;
    for (const std::string& line : m_scriptLines) {
        ++number;
        std::string error;
        if (const std::optional<Command> command = Command::parse(line, &error)) {
            bool quit = false;
            if (promptCommand(*command, &quit)) {
                if (quit)
                    break;
                continue;
            }
        }
        // A step that fails names its line; the transcript shows its header even when the
        // failure came before anything of it printed.
        m_scriptPlace = m_options.scriptFile + ":" + std::to_string(number) + ": ";
        const int printed = m_step;
        const bool ok = step(line);
        m_scriptPlace.clear();
        if (!ok) {
            if (m_step == printed)
                printStep(line, {"failed: " + m_lastFailure});
            return false;
        }
    }
    return true;
}

void Launcher::runPrompt() {
    PromptReader reader(PromptReader::defaultHistoryFile());
    m_out << "lirvo: help lists the commands; quit or Ctrl-D ends the run\n";
    m_out.flush();
    for (;;) {
        const std::optional<std::string> line = reader.readLine("lirvo> ");
        if (!line)
            break;
        std::string error;
        const std::optional<Command> command = Command::parse(*line, &error);
        // What was typed into a password field, and a kept login, stay out of the history file.
        const ui::TextField* field = m_running ? ui::test::editingField() : nullptr;
        const bool secret = command && (command->verb == "remember-login" ||
                                        (command->verb == "type" && field && field->isSecureTextEntry()));
        if (!secret)
            reader.remember(*line);
        bool quit = false;
        if (command && promptCommand(*command, &quit)) {
            if (quit)
                break;
            continue;
        }
        // At the prompt a failed step is told and the conversation goes on.
        if (!step(*line))
            m_exitCode = kSuccess;
    }
    m_out << "\n";
}

// ===================================================================
// Printing
// ===================================================================

std::string Launcher::stable(std::string text) const {
    if (!m_service.roomsAddress().empty())
        text = replaceAll(std::move(text), m_service.roomsAddress(), "<rooms-service>");
    text = replaceAll(std::move(text), m_service.baseAddress(), kServicePlaceholder);
    if (m_robinWeb.port() > 0)
        text = replaceAll(std::move(text), m_robinWeb.origin(), "<robin-web>");
    if (m_kite.isRunning()) {
        text = replaceAll(std::move(text), m_kite.openApiAddress(), "<kite-open-api>");
        text = replaceAll(std::move(text), m_kite.plainAddress(), "<kite-web>");
    }
    // The same service under another host name (a page's link elsewhere).
    std::string otherName = m_service.baseAddress();
    if (const std::size_t at = otherName.find("127.0.0.1"); at != std::string::npos)
        text = replaceAll(std::move(text), otherName.replace(at, 9, "localhost"), "<service-by-name>");
    // The service's address inside what the app hands to other apps: escaped
    // in a query, or inside a Base64 field (Kite's share URL).
    text =
        replaceAll(std::move(text), replaceAll(replaceAll(m_service.baseAddress(), ":", "%3A"), "/", "%2F"),
                   kServicePlaceholder);
    text = maskAddressInBase64(std::move(text), m_service.baseAddress());
    // A device identifier is new in every fresh home.
    static const std::regex uuid(
        "[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    // So is the shared device id: that id, wherever it shows, and no other
    // text of its shape (an upload's digest stays as sent).
    rememberDeviceId();
    for (const std::string& id : m_deviceIds)
        text = replaceAll(std::move(text), id, "<device-id>");
    return std::regex_replace(text, uuid, "<uuid>");
}

void Launcher::rememberDeviceId() const {
    if (!m_running)
        return;
    const core::Value own = core::UserDefaults::standard().object(SharedUDIDScheme::kDefaultsKey);
    if (!own.isDictionary() || !own[SharedUDIDScheme::kIdentifierKey].isString())
        return;
    const std::string id = own[SharedUDIDScheme::kIdentifierKey].asString();
    if (id.size() < 8)
        return;
    std::string upper = id;
    std::string lower = id;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& form : {id, upper, lower})
        if (std::find(m_deviceIds.begin(), m_deviceIds.end(), form) == m_deviceIds.end())
            m_deviceIds.push_back(form);
}

void Launcher::printStep(const std::string& header, const std::vector<std::string>& notes) {
    ++m_step;
    // The clock moves by animation lengths worked out in floating point, so a
    // step can end a fraction of a microsecond short of a whole second, or
    // past it, by the order things ran in: shown to the nearest millisecond.
    const double now = std::round(core::Clock::now().timeIntervalSince1970() * 1000) / 1000;
    m_out << "== " << m_step << ". " << stable(header)
          << " == " << core::dates::format(core::Date(now), "yyyy-MM-dd HH:mm:ss") << "\n";
    for (const auto& note : notes)
        m_out << stable(note) << "\n";
    // What the Kite session heard during this step (an answer can arrive
    // during a tap or a wait as well as during a kite step).
    for (const auto& note : m_kiteApi.takeNotes())
        m_out << stable(note) << "\n";
    printScreen();
    printRequests();
    printOutsideCalls();
    m_out.flush();
}

void Launcher::printScreen() {
    if (!m_running) {
        m_out << "app: not running\n";
        return;
    }
    std::string screen = kit::visibleScreenName();
    std::string line = "screen: " + (screen.empty() ? std::string("(none)") : screen);
    if (auto placeholder = std::dynamic_pointer_cast<PlaceholderScreen>(kit::visibleScreen())) {
        line += " (placeholder";
        if (!placeholder->values().empty())
            line += ": " + placeholder->values().description();
        line += ")";
    }
    m_out << stable(line) << "\n";
    printShellState();
    const std::vector<std::string> covers = kit::uncontrolledViews();
    if (!covers.empty())
        m_out << "over it: " << join(covers, ", ") << "\n";
    const std::string title = kit::title();
    if (!title.empty())
        m_out << "title: " << stable(title) << "\n";
    printNavigationBar();
    printRemotePictures();
    for (const std::string& line : kit::webPageLines())
        m_out << stable(oneLine(line)) << "\n";
    std::vector<std::string> texts;
    for (const auto& text : kit::visibleTexts())
        texts.push_back(oneLine(text));
    m_out << "texts: " << (texts.empty() ? std::string("(none)") : stable(join(texts, " | "))) << "\n";
    for (const auto& rows : kit::tableRowsInView()) {
        std::vector<std::string> shown;
        for (const auto& row : rows)
            shown.push_back(oneLine(row));
        m_out << "rows: " << (shown.empty() ? std::string("(none)") : stable(join(shown, " | "))) << "\n";
    }
    for (const auto& line : mapPage::lines())
        m_out << stable(oneLine(line)) << "\n";
    for (const auto& line : kit::composerLines())
        m_out << stable(oneLine(line)) << "\n";
    for (const auto& alert : kit::alerts()) {
        // An alert without a title shows its message after the slash alone ("alert: / ...").
        std::string text = alert.kind + ":" + (alert.title.empty() ? "" : " " + oneLine(alert.title));
        if (!alert.message.empty())
            text += " / " + oneLine(alert.message);
        for (const auto& button : alert.buttons)
            text += " [" + button + "]";
        m_out << stable(text) << "\n";
    }
}

void Launcher::printNavigationBar() {
    const std::vector<std::string> items = kit::navigationBarItems();
    if (!items.empty())
        m_out << stable("bar: " + join(items, " | ")) << "\n";
}

void Launcher::printRemotePictures() {
    const std::vector<std::string> pictures = kit::remotePictures();
    if (!pictures.empty())
        m_out << stable("pictures: " + join(pictures, " | ")) << "\n";
}

void Launcher::printRequests() {
    for (const std::string& line : kit::newPageLoads())
        m_out << stable(line) << "\n";
    for (const auto& request : m_service.takeNewRequests()) {
        std::string line = "request: " + request.method + " " + request.path;
        // An upload's query and files: names, types and sizes, never the bytes.
        if (!request.files.empty() && !request.rawQuery.empty())
            line += "?" + request.rawQuery;
        for (const auto& field : request.params().items())
            line += " " + field.name + "=" + oneLine(field.value);
        for (const auto& file : request.files)
            line += " " + file.field + "=<" + oneLine(file.fileName) + " " + file.contentType + " " +
                    std::to_string(file.size) + " bytes>";
        const bool held = std::find(request.scriptMarks.begin(), request.scriptMarks.end(), "held") !=
                          request.scriptMarks.end();
        if (request.status != 200 && !(held && request.status == 0))
            line +=
                " -> " + (request.status == 0 ? std::string("no answer") : std::to_string(request.status));
        for (const std::string& mark : request.scriptMarks)
            line += " [" + mark + "]";
        m_out << stable(line) << "\n";
    }
    const std::vector<std::string> robinWeb = m_robinWeb.log();
    for (; m_robinWebSeen < robinWeb.size(); ++m_robinWebSeen)
        m_out << stable("request: robin-web " + robinWeb[m_robinWebSeen]) << "\n";
    // The Kite layer's posts (analytics, usage reports, policy) leave from
    // several threads: within one step they are listed in a fixed order.
    std::vector<std::string> kiteLines;
    for (const auto& request : m_kite.takeNewRequests()) {
        std::string line = "request: " + KiteStandIn::describe(request);
        if (request.status != 200)
            line +=
                " -> " + (request.status == 0 ? std::string("no answer") : std::to_string(request.status));
        kiteLines.push_back(stable(line));
    }
    std::stable_sort(kiteLines.begin(), kiteLines.end());
    for (const std::string& line : kiteLines)
        m_out << line << "\n";
}

void Launcher::printOutsideCalls() {
    for (std::size_t i = 0; i < std::size(kOutsideInterfaces); ++i) {
        const std::vector<std::string> calls = kOutsideInterfaces[i].calls();
        for (std::size_t n = m_callsSeen[i]; n < calls.size(); ++n)
            m_out << stable(std::string("call: ") + kOutsideInterfaces[i].name + " " + calls[n]) << "\n";
        m_callsSeen[i] = calls.size();
    }
    for (const std::string& line : m_analytics.takeNewLines())
        m_out << stable(line) << "\n";
    // The URLs the phone's applications opened (the app's among them) and what the peers did.
    for (const std::string& line : m_world.takeNewLines())
        m_out << stable(line) << "\n";
}

// ===================================================================
// The phone's world
// ===================================================================

bool Launcher::executeWorld(const Command& command, bool* handled) {
    using Kind = Command::ArgumentKind;
    const std::string& verb = command.verb;
    const std::string& argument = command.argument;
    *handled = true;
    std::vector<std::string> notes;
    std::string error;
    auto done = [&] {
        const bool settled = settle();
        printStep(command.text(), notes);
        return settled;
    };
    if (verb == "install" || verb == "uninstall") {
        if (command.kind != Kind::Word)
            return fail(kStepFailed, verb + " takes a peer app's name: " + command.text());
        if (!(verb == "install" ? m_world.install(argument, &error) : m_world.uninstall(argument, &error)))
            return fail(kStepFailed, error);
        return done();
    }
    if (verb == "kite") {
        if (command.kind != Kind::Word || !m_kite.server() ||
            !m_kiteApi.start(argument, *m_kite.server(), &error))
            return fail(kStepFailed, error.empty() ? "kite takes a step: " + command.text() : error);
        const bool settled = settle();
        for (std::string& note : m_kiteApi.takeNotes())
            notes.push_back(std::move(note));
        printStep(command.text(), notes);
        return settled;
    }
    if (verb == "peer") {
        if (command.kind != Kind::Word || !m_world.peerCommand(argument, &notes, &error))
            return fail(kStepFailed,
                        error.empty() ? "peer takes an app and its command: " + command.text() : error);
        return done();
    }
    if (verb == "open-url") {
        // open-url "URL" | open-url URL [from APP-OR-BUNDLE]
        std::string url = argument;
        std::string from;
        if (command.kind == Kind::Word) {
            if (const std::size_t at = argument.find(" from "); at != std::string::npos) {
                url = argument.substr(0, at);
                from = argument.substr(at + 6);
            }
        } else if (command.kind != Kind::Text) {
            return fail(kStepFailed, "open-url takes an address: " + command.text());
        }
        notes.push_back("opened: " + std::string(m_world.openURL(url, from) ? "YES" : "NO"));
        return done();
    }
    if (verb == "boards" && command.kind == Kind::None) {
        notes.push_back("boards:");
        for (const std::string& line : m_world.boards())
            notes.push_back(line);
        // The app's own copy of the device id and the slot it holds.
        const core::Value own = core::UserDefaults::standard().object(SharedUDIDScheme::kDefaultsKey);
        if (own.isDictionary() && own[SharedUDIDScheme::kIdentifierKey].isString())
            notes.push_back("device id: " + own[SharedUDIDScheme::kIdentifierKey].asString() + " in " +
                            (own[SharedUDIDScheme::kSlotKey].isString()
                                 ? own[SharedUDIDScheme::kSlotKey].asString()
                                 : std::string("no slot")));
        else
            notes.push_back("device id: (none yet)");
        printStep(command.text(), notes);
        return true;
    }
    if (verb == "analytics" && command.kind == Kind::None) {
        // What waits for the next upload: settled first, so the saves are written.
        const bool settled = m_running ? settle() : true;
        for (const std::string& line : AnalyticsStandIn::recordLines())
            notes.push_back(line);
        printStep(command.text(), notes);
        return settled;
    }
    if (verb == "collector") {
        std::vector<std::string> words;
        std::istringstream in(argument);
        for (std::string word; in >> word;)
            words.push_back(word);
        const std::size_t restAt = argument.find_first_of(" \t");
        const std::string rest = restAt == std::string::npos ? std::string() : argument.substr(restAt + 1);
        if (command.kind != Kind::Word || !m_analytics.command(words, rest, &notes, &error))
            return fail(kStepFailed, error.empty() ? "collector takes a command: " + command.text() : error);
        printStep(command.text(), notes);
        return true;
    }
    if (verb == "front" && command.kind == Kind::None) {
        m_world.bringClientToFront();
        return done();
    }
    if (verb == "robin-authorize" && command.kind == Kind::None) {
        // What an app asking the microblog for a token does; without the
        // microblog app it is the authorisation page over the app.
        auto request = std::make_shared<RBAuthorizeRequest>();
        request->redirectURI = kRobinRedirectURI;
        request->scope = "all";
        notes.push_back(std::string("sent: ") + (RobinSDK::sendRequest(request) ? "YES" : "NO"));
        return done();
    }
    *handled = false;
    return false;
}

} // namespace lirvo::launcher
