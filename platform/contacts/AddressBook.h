#pragma once

#include "contacts/Person.h"
#include "core/Error.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace contacts {

// Whether the app may read the address book, as the phone's privacy settings
// say (the values the platform reports).
enum class AuthorizationStatus {
    NotDetermined = 0, // the user has not been asked yet
    Restricted = 1,    // a profile forbids it; the user cannot change that
    Denied = 2,        // the user said no
    Authorized = 3,
};

// The phone's address book: its authorisation status, the request for
// access, which shows the system's prompt and answers later, and the people
// it holds (read all at once, as copies).
//
// On this stand-in the status is a setting of the phone that tests and the
// launcher set (not determined at first), and the user's answer to the prompt
// is scripted: given in advance (`setAccessAnswer`) or given later
// (`answerAccessRequests`). Every answer reaches its completion on a thread of
// the address book's own, never the caller's, as on the phone: a caller that
// touches the UI hands back to the main thread itself.
//
// Systems before 6.0 have no authorisation at all (`hasAuthorization` is
// false there): the address book is simply readable.
//
// Any thread. Process-wide state with a test-only reset.
class AddressBook final {
public:
    // granted, and the error the platform gives with a refusal (none here).
    using AccessCompletion = std::function<void(bool granted, const std::optional<core::Error>& error)>;

    AddressBook() = delete;

    // System 6.0 and later (the device facts' system version).
    static bool hasAuthorization();
    static AuthorizationStatus authorizationStatus();

    // Asks for access. Not determined: the prompt shows and the completion
    // runs once the user answers (at once when an answer was scripted, else
    // at `answerAccessRequests`); the answer becomes the status. Already
    // decided: the completion runs at once with whether it is authorised.
    // Either way the completion runs on another thread.
    static void requestAccess(AccessCompletion completion);

    // Copies of every person, in the address book's order. Empty while the
    // app may not read it (from 6.0: unless authorised). Counts as a read.
    static std::vector<Person> copyArrayOfAllPeople();
    // What the phone shows for a person's whole name: the stored composite
    // name, else none.
    static std::optional<std::string> copyCompositeName(const Person& person);

    // ---- the phone's side, for tests and the launcher ----
    // The people the phone holds (none at first).
    static void setPeople(std::vector<Person> people);
    // How often the people were read since the reset (refused reads included).
    static std::size_t peopleReadCount();
    static void setAuthorizationStatus(AuthorizationStatus status);
    // How the user will answer the next prompts; nullopt (the default): the
    // prompt waits for `answerAccessRequests`.
    static void setAccessAnswer(std::optional<bool> granted);
    // The requests made since the reset, and the prompts still waiting.
    static std::size_t accessRequestCount();
    static std::size_t waitingAccessRequests();
    // The user answers every waiting prompt.
    static void answerAccessRequests(bool granted);
    // Answers started and not yet waited for.
    static std::size_t answersInFlight();
    // Waits until every completion started so far has returned.
    static void waitForAnswers();
    // Not determined, no scripted answer, no people, nothing recorded (waits for running answers first).
    static void resetForTesting();
};

} // namespace contacts
