/*
 * Runs the device report, the version check and the city lookup on background threads held in one
 * process-wide registry, and hands the outcomes to the delegate on the main thread. A version
 * check goes from checkVersionUpdate through postRequest to checkVersion, which leaves its answer
 * in m_result for report to read under the lock. The city lookup stores nothing and passes its
 * place straight to report2. Each job holds a shared pointer to its manager, so the manager lives
 * until the job ends even when callers and the shared slot have let go.
 */
#include "service/LirvoVersionManager.h"

#include "core/RunLoop.h"
#include "core/Settings.h"
#include "core/Thread.h"
#include "core/ValueText.h"
#include "foundation/encoding/UrlEncoding.h"
#include "foundation/http/FormDataRequest.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/Reachability.h"
#include "foundation/json/Json.h"
#include "net/CharsetRegistry.h"
#include "service/Constants.h"
#include "service/ReplyFields.h"
#include "service/SystemObject.h"

#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace lirvo {

namespace {

// The job threads of every manager. Each job holds the registry too, so it
// outlives the process's static objects for as long as a job still runs.
class JobRegistry final : public std::enable_shared_from_this<JobRegistry> {
public:
    static std::shared_ptr<JobRegistry> shared() {
        static const std::shared_ptr<JobRegistry> registry = std::make_shared<JobRegistry>();
        return registry;
    }

    // Counts the job and files its thread under one hold of m_lock. The count goes up before the
    // thread exists, so running() cannot miss a job, and a job that ends at once waits for the
    // lock until its thread is in the list.
    void start(std::string name, std::function<void()> work) {
        std::shared_ptr<JobRegistry> self = shared_from_this();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        std::lock_guard guard(m_lock);
        joinEndedLocked();
        ++m_running;
        std::shared_ptr<core::Thread> thread =
            core::Thread::create(std::move(name), [self, ended, work = std::move(work)] {
                // The work runs without m_lock, so it may itself start a job or ask for the count.
                work();
                {
                    std::lock_guard guard(self->m_lock);
                    --self->m_running;
                }
                // Set last, once m_lock is released: joinEndedLocked joins flagged threads while
                // holding that lock, so a thread flagged any earlier could wait for the lock while
                // its joiner waits for it.
                ended->store(true);
            });
        m_threads.push_back({std::move(thread), std::move(ended)});
    }

    // Counts unfinished work, not threads: it can be 0 while ended threads still sit in m_threads
    // waiting to be joined.
    std::size_t running() const {
        std::lock_guard guard(m_lock);
        return m_running;
    }

    void joinAll() {
        std::vector<Job> threads;
        {
            // The list is taken under the lock but joined outside it, because each job needs
            // m_lock to lower the count before it can end. Jobs started after the swap are not
            // waited for.
            std::lock_guard guard(m_lock);
            threads.swap(m_threads);
        }
        for (Job& job : threads)
            job.thread->join();
    }

private:
    struct Job {
        std::shared_ptr<core::Thread> thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    // Threads whose work is over are only finishing their return: joining
    // them here keeps the list short in a long run.
    void joinEndedLocked() {
        // The caller holds m_lock. Jobs still at work are skipped, so start() does not wait for a
        // request to finish.
        std::erase_if(m_threads, [](Job& job) {
            if (!job.ended->load())
                return false;
            job.thread->join();
            return true;
        });
    }

    mutable std::mutex m_lock;
    std::size_t m_running{0};
    std::vector<Job> m_threads;
};

std::mutex gSharedLock;
std::shared_ptr<LirvoVersionManager> gShared; // guarded by gSharedLock

// "%@" of a value, as the address format writes it.
std::string formatText(const core::Value& value) {
    return value.description();
}

} // namespace

std::shared_ptr<LirvoVersionManager>
LirvoVersionManager::shared(std::weak_ptr<LirvoVersionManagerDelegate> delegate) {
    // Looking and creating happen under one lock, so two threads calling at once get the same
    // manager.
    std::lock_guard guard(gSharedLock);
    if (!gShared)
        gShared = createWithDelegate(std::move(delegate));
    return gShared;
}

std::shared_ptr<LirvoVersionManager>
LirvoVersionManager::createWithDelegate(std::weak_ptr<LirvoVersionManagerDelegate> delegate) {
    // The jobs call shared_from_this, which needs an object already owned by a shared_ptr;
    // creation therefore goes through make_shared.
    return std::make_shared<LirvoVersionManager>(Private{}, std::move(delegate));
}

LirvoVersionManager::LirvoVersionManager(Private, std::weak_ptr<LirvoVersionManagerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

void LirvoVersionManager::dropShared() {
    std::lock_guard guard(gSharedLock);
    // Managers made directly by createWithDelegate also end their check here. The comparison keeps
    // them from dropping a shared instance that is not theirs.
    if (gShared.get() == this)
        gShared.reset();
}

std::string LirvoVersionManager::storePageAddress() {
    return core::Settings::string(kStorePageAddressKey, kDefaultStorePageAddress);
}

std::size_t LirvoVersionManager::runningJobs() {
    return JobRegistry::shared()->running();
}

void LirvoVersionManager::joinJobs() {
    JobRegistry::shared()->joinAll();
}

void LirvoVersionManager::resetSharedForTesting() {
    std::lock_guard guard(gSharedLock);
    gShared.reset();
}

// ---- version check ----

void LirvoVersionManager::checkVersionUpdate() {
    std::shared_ptr<LirvoVersionManager> self = shared_from_this();
    JobRegistry::shared()->start("LirvoVersion", [self] { self->postRequest(); });
}

// Both steps are synchronous on the same thread, so the check begins only after the report has
// ended or been skipped. The outcome of the report is not looked at.
void LirvoVersionManager::postRequest() {
    registAndUpdateDeviceInfo();
    checkVersion();
}

void LirvoVersionManager::registAndUpdateDeviceInfo() {
    std::shared_ptr<FormDataRequest> request =
        FormDataRequest::requestWithURL(Constants::apiHost() + kStatisticsPath);
    const SystemObject facts;
    const std::pair<const char*, std::string> fields[] = {
        {"os", Constants::kDefaultOs},         {"code", Constants::requestCode({Constants::kDefaultOs})},
        {"qudao", facts.getAppAgentId()},      {"imma", facts.getUniqueIdentifier()},
        {"p_version", facts.getAppVersion()},  {"pinpai", facts.getSystemName()},
        {"xinghao", facts.getSystemModel()},   {"fenbian", facts.getSystemResolution()},
        {"xitong", facts.getSystemIOS()},      {"banben", facts.getSystemVersion()},
        {"way", facts.getSystemNetWorkType()}, {"Operators", facts.getSystemOperators()},
    };
    for (const auto& [name, value] : fields)
        request->setPostValue(core::Value(value), std::string(name));
    // A report is not worth slowing down what the user is waiting for.
    if (HTTPRequest::isNetworkInUse())
        return;
    request->startSynchronous();
}

void LirvoVersionManager::checkVersion() {
    // Clears the previous answer first, so a check that is not sent, fails or gets an unusable
    // reply reports no update and empty texts.
    setResult({});
    std::shared_ptr<HTTPRequest> request =
        HTTPRequest::requestWithURL(Constants::apiHost() + kCheckUpdatePath +
                                    "?version=" + encoding::URLEncodedString(SystemObject().getAppVersion()) +
                                    "&os_name=" + kCheckedOsName);
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    // Remembers whether there is a reply to read; a skipped request still goes on to the report
    // below.
    bool sent = false;
    if (!HTTPRequest::isNetworkInUse()) {
        request->startSynchronous();
        sent = true;
    }
    if (sent && !request->error()) {
        const core::Value reply = json::JSONValue(request->responseString().value_or(std::string()));
        const core::Value& answer = reply["result"];
        if (ReplyFields::isSuccess(reply) && answer.isDictionary()) {
            VersionResult found;
            found.needUpdate = answer["isnew"].boolValue();
            // The address, the mandatory flag and the texts are read only for a newer version.
            // With "isnew" false, a "msg" in the same answer is ignored and updateMsg stays empty.
            if (found.needUpdate) {
                const core::Value& address = answer["down_url"];
                found.updateUrl = address.isNull() ? storePageAddress() : address.stringValue();
                found.enforceUpdate = answer["ismustbe"].boolValue();
                found.updateMsg = core::textOrEmpty(answer["msg"]);
                found.updateVers = core::textOrEmpty(answer["ver"]);
            }
            // The answer is built aside and stored in one step, so a reader on the main thread
            // cannot see it half filled.
            setResult(std::move(found));
        }
    }
    std::shared_ptr<LirvoVersionManager> self = shared_from_this();
    // Waits for the delegate before dropShared, so a delegate that calls shared() while being told
    // still gets this manager.
    core::RunLoop::performOnMain([self] { self->report(); }, true);
    dropShared();
}

void LirvoVersionManager::report() {
    // The strong pointer keeps the delegate alive for the length of the call. When it is already
    // gone the answer goes unreported.
    std::shared_ptr<LirvoVersionManagerDelegate> delegate = m_delegate.lock();
    if (!delegate)
        return;
    // One copy gives five values from the same answer. It also frees m_resultLock before the
    // delegate runs, which may call needUpdate() or the other getters that take that lock.
    const VersionResult answer = result();
    delegate->checkVersionFinish(answer.needUpdate, answer.enforceUpdate, answer.updateUrl, answer.updateMsg,
                                 answer.updateVers);
}

// ---- the city of a position ----

void LirvoVersionManager::getMyLoaction(const core::Value& dic) {
    std::shared_ptr<LirvoVersionManager> self = shared_from_this();
    // The job gets its own copy: the caller may change its dictionary meanwhile.
    JobRegistry::shared()->start("LirvoLocation", [self, dic = dic.mutableCopy()] { self->myLocation(dic); });
}

void LirvoVersionManager::myLocation(const core::Value& dic) {
    // Each value is used twice: escaped in the address, and unescaped in the text the code is made
    // from.
    const core::Value& lat = dic["lat"];
    const core::Value& lng = dic["lng"];
    // The position goes into the address escaped, so no text in it can add
    // or change a parameter; numbers read the same either way.
    const std::string address =
        Constants::apiHost() + Constants().getAddressByLatLng() +
        "?lat=" + encoding::URLEncodedString(formatText(lat)) +
        "&lng=" + encoding::URLEncodedString(formatText(lng)) + "&os=" + Constants::kDefaultOs +
        "&code=" + Constants::requestCode({core::textOrEmpty(lat), core::textOrEmpty(lng)});
    std::shared_ptr<HTTPRequest> request = HTTPRequest::requestWithURL(address);
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    request->setTimeOutSeconds(kLocationTimeOutSeconds);

    std::shared_ptr<Reachability> internet = Reachability::reachabilityForInternetConnection();
    // From here on, each early return ends the job without telling the delegate, so a caller must
    // not count on an answer to every lookup.
    if (!internet || !internet->isReachable())
        return;
    request->startSynchronous();
    if (request->error())
        return;
    const core::Value reply = json::JSONValue(request->responseString().value_or(std::string()));
    const core::Value& place = reply["result"];
    if (!ReplyFields::isSuccess(reply) || !place.isDictionary())
        return;
    std::shared_ptr<LirvoVersionManager> self = shared_from_this();
    // The lambda takes its own copy of the place, which here is only a reference into the local
    // reply.
    core::RunLoop::performOnMain([self, place] { self->report2(place); }, true);
}

void LirvoVersionManager::report2(const core::Value& place) {
    if (std::shared_ptr<LirvoVersionManagerDelegate> delegate = m_delegate.lock())
        delegate->getMyLoactionFinish(place);
}

// ---- results ----

LirvoVersionManager::VersionResult LirvoVersionManager::result() const {
    std::lock_guard guard(m_resultLock);
    return m_result;
}

void LirvoVersionManager::setResult(VersionResult result) {
    std::lock_guard guard(m_resultLock);
    m_result = std::move(result);
}

// Each of these getters takes the lock separately. Two calls in a row can therefore fall on either
// side of a new check; report() avoids this by copying the whole result.
bool LirvoVersionManager::needUpdate() const {
    return result().needUpdate;
}

bool LirvoVersionManager::enforceUpdate() const {
    return result().enforceUpdate;
}

std::string LirvoVersionManager::updateUrl() const {
    return result().updateUrl;
}

std::string LirvoVersionManager::updateMsg() const {
    return result().updateMsg;
}

std::string LirvoVersionManager::updateVers() const {
    return result().updateVers;
}

} // namespace lirvo
