#include "launcher/Launcher.h"

#include "analytics/UsageStats.h"
#include "analytics/UsageStatsInternal.h"
#include "connect/HeronOAuth.h"
#include "connect/MHA.h"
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
#include "core/NearestWord.h"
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
#include "hotel/UncertainBookings.h"
#include "launcher/HotelSteps.h"
#include "launcher/Journeys.h"
#include "launcher/KitDriver.h"
#include "launcher/LauncherHelp.h"
#include "launcher/LauncherText.h"
#include "launcher/LeftBehindHomes.h"
#include "launcher/MapPage.h"
#include "launcher/PromptReader.h"
#include "launcher/ReviewSteps.h"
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
#include "storage/DAOBase.h"
#include "storage/DataFactory.h"
#include "storage/LocalFileStorage.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"
#include "ui/Application.h"
#include "ui/Responder.h"
#include "ui/TextField.h"
#include "ui/UncaughtExceptionHandler.h"
#include "uitest/AppEvents.h"
#include "uitest/Environment.h"
#include "uitest/TextInput.h"
#include "uitest/ViewTree.h"
#include "user/FeedBackViewController.h"
#include "user/InPageLink.h"
#include "web/WebView.h"
#include "world/CameraPicture.h"
#include "world/ClientRequests.h"
#include "world/InterruptCleanup.h"
#include "world/PhotoLibrary.h"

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
#include <utility>

namespace lirvo::launcher {

using launcherText::join;
using world::ClientRequests;
using world::InterruptCleanup;
using world::PhoneWorld;
using world::PhotoLibrary;

namespace {

using Clock = std::chrono::steady_clock;

// Invented people of the launcher's phone: Latin and Chinese names, numbers
// written with brackets, blanks and dashes. Mobiles are in the unused 100
// range, fixed lines behind the all-zero area code, which is no city's.
std::vector<contacts::Person> phonePeople() {
    return {
        {1, "Zhang Wei", "Wei", "Zhang", {"(000) 2013-8001"}, {"zhang.wei@example.test"}},
        {2, "王小明", "小明", "王", {"100 2000 1111"}, {}},
        {3, "Anna Berg", "Anna", "Berg", {"+86 100-2013-8000"}, {}},
        {4, "赵磊", "磊", "赵", {"100-2000-2222"}, {}},
        {5, "Ozhan Kaya", "Ozhan", "Kaya", {"0000 2013 0101"}, {}},
    };
}

constexpr const char* kTimeZone = "Asia/Shanghai";
constexpr const char* kNowPattern = "yyyy-MM-dd HH:mm";
constexpr std::uint64_t kRandomSeed = 20130501;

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
    DAOBase::clearCreateHistory(); // a new process makes its tables again (another home may have none)
    UsageStats::resetForTesting();
    RobinSDK::resetForTesting();
    FNApi::resetForTesting();
    HeronOAuth::resetForTesting();
    sdkCall::resetSDK();
    SingletonState::resetSharedForTesting();
    SmailActivity::resetSharedForTesting();
    UncertainBookings::resetForTesting(); // the bookings the old process was unsure of
    passes::PassLibrary::shared().clearRecord();
    core::UserDefaults::resetStandardForTesting();
    device::Keychain::setDefaultKeychain(nullptr);
}

// Where a fresh home for one run goes: the folder TMPDIR names when it is set, else memory when the
// machine offers it (every user-defaults write and file save is synced to disk, which would
// otherwise be most of a run's time), else the temporary folder. False with the reason when TMPDIR
// names no folder: a home put elsewhere without a word would not be where the user looks.
bool temporaryFolder(std::string* folder, std::string* error) {
    std::error_code failure;
    if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) {
        const std::filesystem::file_status status = std::filesystem::status(chosen, failure);
        const std::string named = "TMPDIR names " + launcherText::shortened(chosen);
        const char* noHome = ": no temporary home can be made there";
        std::string reason;
        if (status.type() == std::filesystem::file_type::not_found)
            reason = named + ", which does not exist" + noHome;
        else if (status.type() == std::filesystem::file_type::none ||
                 status.type() == std::filesystem::file_type::unknown)
            reason = named + ", which cannot be looked at (" + failure.message() + ")" + noHome;
        else if (status.type() == std::filesystem::file_type::regular)
            reason = named + ", which is a file, not a folder" + noHome;
        else if (!std::filesystem::is_directory(status))
            reason = named + ", which is not a folder" + noHome;
        else
            *folder = chosen;
        if (reason.empty())
            return true;
        *error = reason;
        return false;
    }
    if (std::filesystem::is_directory("/dev/shm", failure) && access("/dev/shm", W_OK | X_OK) == 0)
        *folder = "/dev/shm";
    else
        *folder = std::filesystem::temp_directory_path(failure).string();
    return true;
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
    , m_callsSeen(outsideInterfaceCount(), 0) {}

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
    // A step of a journey, a script or the prompt tells its failure after its header (runLine).
    if (m_holdFailures) {
        m_heldFailures.push_back(m_lastFailure);
        return false;
    }
    m_err << "lirvo: " << m_lastFailure << std::endl;
    return false;
}

bool Launcher::runLine(const std::string& line, const std::string& place) {
    const int printed = m_step;
    m_holdFailures = true;
    const bool ok = step(line);
    m_holdFailures = false;
    const std::vector<std::string> failures = std::exchange(m_heldFailures, {});
    // The transcript shows the failing step's header even when the failure came before anything of
    // it printed, and shows it before the failure is told: on a terminal the two streams interleave.
    // A journey's or a script's transcript names the failure under the header as well (it is read
    // apart from standard error); at the prompt both go to one terminal, where once is enough.
    if (!ok && m_step == printed) {
        // A long line shows as its command does: each word past 80 characters shortened.
        std::string error;
        const std::optional<Command> command =
            launcherText::shortened(line) == line ? std::nullopt : Command::parse(line, &error);
        printStep(command ? command->text() : launcherText::shortened(line),
                  m_interactive ? std::vector<std::string>{}
                                : std::vector<std::string>{"failed: " + m_lastFailure});
    }
    m_out.flush();
    for (const std::string& failure : failures)
        m_err << "lirvo: " << place << "step " << m_step << ": " << failure << std::endl;
    if (!ok)
        tellServiceNotFound();
    // What the failure likely owes to the stand-in's sample data (against a service with other data).
    std::string error;
    m_sampleDataTold = false;
    if (const std::optional<Command> command = Command::parse(line, &error); !ok && command)
        for (const std::string& hint : m_sampleDataHints.linesFor(*command, !m_options.service.empty())) {
            m_err << "lirvo: " << stable(hint) << std::endl;
            m_sampleDataTold = true;
        }
    return ok;
}

void Launcher::tellServiceNotFound() {
    if (m_serviceNotFoundTold || m_options.service.empty())
        return;
    std::size_t answered = 0;
    for (const booking::LoggedRequest& request : m_service.allRequests()) {
        if (request.status == 0)
            continue;
        if (request.status != 404)
            return;
        ++answered;
    }
    if (answered == 0)
        return;
    m_serviceNotFoundTold = true;
    m_err << "lirvo: the service at " << launcherText::shortened(m_options.service)
          << " answered 404 (not found) to every call so far (" << answered
          << (answered == 1 ? " call" : " calls")
          << "): is it the booking service, at its root (http://HOST:PORT)?" << std::endl;
}

const booking::BookingServer* Launcher::bookingServer() const {
    return m_service.server();
}

booking::BookingServer* Launcher::bookingServer() {
    return m_service.server();
}

std::string Launcher::visibleScreenName() const {
    return kit::visibleScreenName();
}

int Launcher::run() {
    if (m_options.help) {
        m_out << LauncherHelp::full();
        return kSuccess;
    }
    if (m_options.listJourneys) {
        for (const Journey& journey : Journeys::all())
            m_out << journey.name << "  " << journey.summary << assumptions(journey) << "\n";
        return kSuccess;
    }
    if (!m_options.journey.empty() && !Journeys::find(m_options.journey)) {
        std::vector<std::string> names;
        for (const Journey& journey : Journeys::all())
            names.push_back(journey.name);
        const std::string nearest = core::text::nearestWord(m_options.journey, names);
        fail(kUsage, "no journey named " + launcherText::shortened(m_options.journey) + " (" +
                         (nearest.empty() ? std::string() : "did you mean " + nearest + "? ") +
                         "--list-journeys lists them)");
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
            if (!runLine(line))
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
            return fail(kServiceFailed, launcherText::echoBounded(serviceError, m_options.service));
        if (!analyticsUp)
            return fail(kServiceFailed, analyticsError);
        std::string roomsError;
        if (!m_options.roomsService.empty() &&
            !m_service.useRoomsService(m_options.roomsService, &roomsError))
            return fail(kServiceFailed, launcherText::echoBounded(roomsError, m_options.roomsService));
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
    ClientRequests::recordWebPages();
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
        // What launchers killed past their clean-up left there goes first, said once.
        std::string folder;
        if (!temporaryFolder(&folder, error))
            return false;
        if (const std::vector<std::string> removed = LeftBehindHomes::removeIn(folder); !removed.empty())
            m_err << "lirvo: removed " << removed.size() << (removed.size() == 1 ? " folder" : " folders")
                  << " of temporary homes in " << folder << " that launchers no longer running left ("
                  << std::filesystem::path(removed.front()).filename().string()
                  << (removed.size() > 1 ? " ..." : "") << ")" << std::endl;
        std::string pattern = LeftBehindHomes::patternIn(folder);
        if (mkdtemp(pattern.data()) == nullptr) {
            *error = "no temporary home folder can be made in " + launcherText::shortened(folder) + ": " +
                     std::string(std::strerror(errno));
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
            *error =
                "the home folder " + launcherText::shortened(home) + " cannot be made: " + failure.message();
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
    // Its photo library: the albums of app/world/photo_library.json.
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
    // The service answers the launch's calls once the launch has returned. A
    // remembered login's call answered while a loaded machine still runs the
    // launch would leave the network free for the home screen's own call,
    // which otherwise waits its turn: the same launch would send different calls.
    struct AnswersWait {
        booking::BookingServer* service;
        explicit AnswersWait(booking::BookingServer* server)
            : service(server) {
            if (service != nullptr)
                service->setAllAnswersWait(true);
        }
        ~AnswersWait() {
            if (service != nullptr)
                service->setAllAnswersWait(false);
        }
        AnswersWait(const AnswersWait&) = delete;
        AnswersWait& operator=(const AnswersWait&) = delete;
    };
    {
        const AnswersWait wait(m_service.server());
        kit::finishLaunching(m_app);
    }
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

} // namespace lirvo::launcher
