/*
 * Simulates the phone's address book with one process-wide state under one lock. A request for
 * access is either answered at once, from the current status or a scripted answer, or parked until
 * answerAccessRequests. Completions run on threads that are kept until waitForAnswers joins them.
 * Reads of the people are counted and checked against the status.
 */
#include "contacts/AddressBook.h"

#include "core/Text.h"
#include "device/DeviceFacts.h"

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace contacts {

namespace {

constexpr double kFirstSystemWithAuthorization = 6.0;

struct State {
    std::mutex lock;
    AuthorizationStatus status{AuthorizationStatus::NotDetermined};
    // While empty, requests made in the undetermined status are parked in `waiting`.
    std::optional<bool> answer;
    std::size_t requests{0};
    std::vector<AddressBook::AccessCompletion> waiting;
    std::vector<std::thread> answering; // joined by waitForAnswers
    std::vector<Person> people;
    std::size_t reads{0};
};

// Made on first use and never destroyed: answers may still run at exit.
State& state() {
    static State* shared = new State;
    return *shared;
}

// Runs the completions on a thread of their own. Called with the lock held.
void deliver(State& s, std::vector<AddressBook::AccessCompletion> completions, bool granted) {
    // The new thread does not take the lock itself, so completions may call AddressBook again;
    // they just wait until the caller lets go of it. Empty completions are skipped.
    s.answering.emplace_back([completions = std::move(completions), granted] {
        for (const auto& completion : completions)
            if (completion)
                completion(granted, std::nullopt);
    });
}

} // namespace

bool AddressBook::hasAuthorization() {
    return core::text::doubleValue(device::DeviceFacts::systemVersion()) >= kFirstSystemWithAuthorization;
}

AuthorizationStatus AddressBook::authorizationStatus() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.status;
}

void AddressBook::requestAccess(AccessCompletion completion) {
    State& s = state();
    std::lock_guard guard(s.lock);
    ++s.requests;
    // Restricted counts as decided too, and gives false like Denied.
    if (s.status != AuthorizationStatus::NotDetermined) {
        deliver(s, {std::move(completion)}, s.status == AuthorizationStatus::Authorized);
        return;
    }
    // The scripted answer also settles the status, so later requests take the branch above even if
    // the script changes.
    if (s.answer) {
        s.status = *s.answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
        deliver(s, {std::move(completion)}, *s.answer);
        return;
    }
    s.waiting.push_back(std::move(completion));
}

std::vector<Person> AddressBook::copyArrayOfAllPeople() {
    const bool needsAuthorization = hasAuthorization();
    State& s = state();
    std::lock_guard guard(s.lock);
    // Counted before the check, so refused reads count as well.
    ++s.reads;
    if (needsAuthorization && s.status != AuthorizationStatus::Authorized)
        return {};
    return s.people;
}

std::optional<std::string> AddressBook::copyCompositeName(const Person& person) {
    return person.compositeName;
}

void AddressBook::setPeople(std::vector<Person> people) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.people = std::move(people);
}

std::size_t AddressBook::peopleReadCount() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.reads;
}

// Only sets the status; requests already waiting stay parked until answerAccessRequests.
void AddressBook::setAuthorizationStatus(AuthorizationStatus status) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.status = status;
}

void AddressBook::setAccessAnswer(std::optional<bool> granted) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.answer = granted;
}

std::size_t AddressBook::accessRequestCount() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.requests;
}

std::size_t AddressBook::waitingAccessRequests() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.waiting.size();
}

void AddressBook::answerAccessRequests(bool granted) {
    State& s = state();
    std::lock_guard guard(s.lock);
    // With no prompt waiting there is nothing to answer, so the status stays as it is.
    if (s.waiting.empty())
        return;
    s.status = granted ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    // Emptying the list here means each completion is delivered once; they run one after another,
    // in request order, on a single thread.
    deliver(s, std::exchange(s.waiting, {}), granted);
}

std::size_t AddressBook::answersInFlight() {
    State& s = state();
    std::lock_guard guard(s.lock);
    // Includes threads that have finished but are not yet joined.
    return s.answering.size();
}

void AddressBook::waitForAnswers() {
    State& s = state();
    std::vector<std::thread> threads;
    {
        // The threads are taken out under the lock but joined without it: a completion that calls
        // AddressBook needs the lock, and joining while holding it would deadlock. Don't call this
        // from a completion, which could end up joining its own thread.
        std::lock_guard guard(s.lock);
        threads = std::exchange(s.answering, {});
    }
    for (auto& thread : threads)
        thread.join();
}

void AddressBook::resetForTesting() {
    // Must come before the lock is taken, since waitForAnswers takes the same non-recursive mutex.
    waitForAnswers();
    State& s = state();
    std::lock_guard guard(s.lock);
    s.status = AuthorizationStatus::NotDetermined;
    s.answer.reset();
    s.requests = 0;
    // Parked completions are dropped without being called.
    s.waiting.clear();
    s.people.clear();
    s.reads = 0;
}

} // namespace contacts
