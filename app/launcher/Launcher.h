#pragma once

#include "launcher/Command.h"
#include "launcher/Journeys.h"
#include "launcher/KiteApiSteps.h"
#include "launcher/LauncherOptions.h"
#include "launcher/SampleDataHints.h"
#include "robin/RobinApiServer.h"
#include "world/AnalyticsStandIn.h"
#include "world/KiteStandIn.h"
#include "world/PhoneWorld.h"
#include "world/ServiceStandIn.h"

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {
class AppDelegate;
}

namespace core {
class NotificationObserver;
}

namespace lirvo::explorer {
class Explorer;
}

namespace lirvo::launcher {

// Runs the client headless: the booking stand-in, a home folder, the phone,
// the manual clock, the real launch sequence, then a journey (or a script,
// or the prompt), printing after each step what a user sees and what went
// to the service, as text that is the same on every run.
class Launcher final {
public:
    enum ExitCode : int {
        kSuccess = 0,
        kStepFailed = 1,      // an expect that failed, an unknown command, a text not on the screen
        kUsage = 2,           // bad options, a script that cannot run, a journey refusing the run
        kUncaughtFailure = 3, // an exception nobody in the app caught
        kServiceFailed = 4,   // the service cannot be reached or does not answer
    };

    // How far a drag-back without a distance drags (points): half the screen.
    static constexpr double kDragBackPoints = 160;
    // The longest `wait` (seconds): ten years.
    static constexpr double kMaxWaitSeconds = 10 * 365 * 24 * 3600.0;

    // The other journeys that can run against --service and change what `journey` leans on (of
    // that kind, one of kServiceKinds, or of any with ""), in the list's order: those whose earlier
    // run may leave what it fails on.
    static std::vector<std::string> changersOf(const Journey& journey, const std::string& kind = "");
    // The verbs of the journey's steps that only the booking stand-in of this process takes (it is
    // refused against --service when there are any).
    static std::vector<std::string> embeddedServiceVerbs(const Journey& journey);

    Launcher(LauncherOptions options, std::ostream& out, std::ostream& err);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    // The whole run; the process's exit code.
    int run();
    // What the end of the process owes the home, done now: the picture
    // cache's queued writes and the defaults reach the disk, and a temporary
    // home is removed. The program then ends without taking the app, the
    // phone and the stand-ins apart (main.cpp); the destructor does what is
    // left of it.
    void finishHome();

    // ---- pieces of a run, for the benchmark ----
    // Service, home, clock and phone; false (with the line printed) when one cannot be had.
    bool prepare();
    // The launch sequence up to the home screen (or the guide), settled.
    bool launchApp(const std::string& header = "launch");
    // Runs one command line as a step; false when it failed (exit code set).
    bool step(const std::string& line);
    // The same for a line of a journey, a script or the prompt: a failure prints after the step's
    // header (printed for it when the step printed none), as "lirvo: PLACE step N: ..." (PLACE
    // "FILE:LINE: " for a script's line), then what it owes to a login the service refused or to the
    // stand-in's sample data (SampleDataHints). At the prompt the header carries no "failed:" note.
    bool runLine(const std::string& line, const std::string& place = {});
    int exitCode() const { return m_exitCode; }
    std::string visibleScreenName() const;
    // The embedded booking stand-in (none when the run talks to a service elsewhere): its log holds
    // what the app sent and the replies as they left.
    const booking::BookingServer* bookingServer() const;
    // The same, to script: a test's replies that the service command does not write (a status with
    // a body of its own).
    booking::BookingServer* bookingServer();

private:
    // The walker drives the steps and reads the run's state between them.
    friend class explorer::Explorer;
    // The command table names the steps.
    friend class CommandTable;

    // The home (made, or the temporary one), the phone's shared state, its
    // people, camera, photo library and screen, and the peer apps; false with
    // the reason when one cannot be had.
    bool setUpPhone(std::string* error);
    bool runCommand(const Command& command);
    // The command's entry of the command table runs it, once the table's
    // argument check and the entry's needs (the app running, no alert in the
    // way of a touch) are met.
    bool execute(const Command& command);
    // Prints the command's step with its notes; `settled` is the step's outcome.
    bool stepDone(const Command& command, bool settled, const std::vector<std::string>& notes = {});

    // ---- the steps, one a verb (CommandTable.cpp names them) ----
    // The screen's own (LauncherCommands.cpp).
    bool tapStep(const Command& command);
    bool typeStep(const Command& command);
    bool expectStep(const Command& command);
    bool pressStep(const Command& command);
    bool backStep(const Command& command);
    bool scrollToEndStep(const Command& command);
    bool pullStep(const Command& command);
    bool waitStep(const Command& command);
    bool cameraStep(const Command& command);
    bool shakeStep(const Command& command);
    bool pushStep(const Command& command);
    bool dumpStep(const Command& command);
    bool composeStep(const Command& command);
    bool crashStep(const Command& command);
    bool relaunchStep(const Command& command);
    bool requestsStep(const Command& command);
    bool smsStep(const Command& command); // sms and type-sms
    bool typeCodeStep(const Command& command);
    // The phone's (PhoneSteps.cpp): tabs and the camera button, drags,
    // touches at a point, pins, rows, a placeholder's actions, background.
    bool tapTabStep(const Command& command);
    bool dragBackStep(const Command& command);
    bool actStep(const Command& command);
    bool tapAtStep(const Command& command);
    bool dragStep(const Command& command);
    bool longPressStep(const Command& command);
    bool tapPinStep(const Command& command);
    bool swipeRowStep(const Command& command);
    bool backgroundStep(const Command& command);
    bool foregroundStep(const Command& command);
    // The booking road's (BookingSteps.cpp).
    bool rememberLoginStep(const Command& command);
    bool openHotelStep(const Command& command);
    bool bookPlanStep(const Command& command);
    bool tapBarStep(const Command& command);
    bool openGuestsStep(const Command& command);
    bool clearStep(const Command& command);
    // The booking stand-in's reply script (ServiceSteps.cpp).
    bool serviceStep(const Command& command);
    // The Kite bridge's facade logs in (KiteSteps.cpp).
    bool kiteLoginStep(const Command& command);
    // What no screen button reaches (ReachSteps.cpp): the return key, the device token, the
    // usage records and the update check.
    bool pressKeyStep(const Command& command);
    bool deviceTokenStep(const Command& command);
    bool analyticsStep(const Command& command);
    // The phone's world (WorldSteps.cpp).
    bool installStep(const Command& command); // install and uninstall
    bool kiteStep(const Command& command);
    bool peerStep(const Command& command);
    bool openUrlStep(const Command& command);
    bool boardsStep(const Command& command);
    bool collectorStep(const Command& command);
    bool frontStep(const Command& command);
    bool robinAuthorizeStep(const Command& command);

    // Whether a request of the app is still on its way or being answered; one
    // on a held path counts only until it has reached the service.
    bool requestsInFlight() const;
    // How many requests wait at a held path that are not the app's own calls or pictures (pages,
    // other connections).
    std::size_t heldOutsideRequestQueue() const;
    // Whether remote pictures are being looked up or downloaded; a download waiting at a held
    // path does not count.
    bool picturesLoading() const;
    // Whether a web page or another connection is loading; one waiting at a held path does not count.
    bool loadsInFlight() const;
    // Lets the requests `service hold` still holds answer (the run ends).
    void releaseHeldReplies();

    void endApp();
    // Runs until the app is idle: no request in flight, no background job,
    // every animation under way completed (the clock moved to its end).
    // Without finishAnimations the clock stays where it is.
    bool settle(bool finishAnimations = true);
    // Whether the app has work under way a step waits for: a request, a page or a connection in
    // flight, a picture loading, a job on a thread of its own (the address book's answers, the
    // version check, a push-token report, the usage statistics' saving).
    bool busy() const;
    // Called at each stop of a clock move through several timers and animation ends (a wait, an
    // animation's slide): what that stop started is answered before the clock moves to the next
    // one, as those seconds pass for the network too. Otherwise a call a later timer or a
    // screen's appearance makes would find the network in use, or not, as the machine's load
    // had it, and be held back by the app, or not. False once the service kept it waiting too
    // long.
    bool settleAtStop();
    // Whether the Kite layer's analytics have nothing more in hand (they run them first).
    bool kiteAnalyticsQuiet();
    bool fail(int code, const std::string& line);
    // After a failed step against --service: a service that answered 404 to every call so far
    // (another server at that address, or the service under a path) is named, once a run.
    void tellServiceNotFound();
    // With --log: each bundle picture the app could not load, once, on stderr.
    void listMissedPictures();
    // What a step that waited the request limit for an answer says: the requests late (their
    // addresses without the query) and the pages still loading.
    std::string unansweredMessage(const std::vector<std::string>& late) const;
    // Why the step waits no longer (a request out for longer than the limit, or the app busy that
    // long with no request out); empty while it may wait on.
    std::string waitedTooLong();
    // Whether a request to that address waits at a path `service hold` holds (it is not waited for).
    bool waitsAtHeldPath(const std::string& url) const;

    // ---- printing ----
    // The header, the step's own notes (a result, a dump), then what the user sees.
    void printStep(const std::string& header, const std::vector<std::string>& notes = {});
    // What the user sees, or one line saying it is as the step that last printed it left it.
    void printScreen();
    // The lines of what the user sees: the screen, the selected tab and the loading overlays, the
    // views over it, the title, the screen's own bar and the remote pictures in view, a page, the
    // texts, the rows, the field being edited, a map, a composer, the alerts.
    std::vector<std::string> screenLines();
    // The selected tab and the loading overlays on the screen.
    void addShellState(std::vector<std::string>& out);
    // How many outside interfaces the transcript lists calls of.
    static std::size_t outsideInterfaceCount();
    void printRequests();
    void printOutsideCalls();
    std::string stable(std::string text) const;
    // Adds the app's shared device id (as it is now) to those `stable` masks.
    void rememberDeviceId() const;
    // What an expect may find: the texts a user sees, the screen's class name, its title, the
    // views over it and the open alerts' texts; nothing while the app is not running.
    std::vector<std::string> shownTexts() const;
    // What a command a finger gives says while an alert takes every touch; empty without one.
    std::string alertInTheWay(const Command& command);

    // Reads and checks the whole script before anything runs: every line reads
    // as a command the launcher knows, with the arguments it can take; false
    // (exit code 2, the file and the line named) otherwise.
    bool loadScript(const std::string& path);
    // The lines of a script from `file` ("-" for standard input), checked as loadScript says.
    bool readScript(std::istream& file, const std::string& path);
    // Whether the command works only with the booking stand-in of this process (not --service).
    static bool embeddedServiceOnly(const Command& command);
    // What the script check refuses in a line read as `command` ("" when nothing): a verb not in the
    // table, a bad argument, a touch off the screen, a verb of the embedded stand-in under --service.
    std::string refusal(const Command& command) const;
    // What the script check refuses in a line ("" for a command it takes, a blank line or a comment):
    // what keeps it from being read as a command (with the command it reads as with plain spaces and
    // quotes, when it is one: `tap-tab 1` with a no-break space), else its command's refusal.
    std::string lineRefusal(const std::string& line) const;
    // Who may have changed what a journey relies on of the kind its failure under --service shows
    // (`kind`, one of kServiceKinds): an earlier run of itself when it changes such a thing it leans
    // on (one cut short before it took back what it added, when it takes it back), and the other
    // journeys that change it ("booking, which changes the rooms of plan 4 of hotel 1").
    static std::string changersText(const Journey& journey, const std::string& kind);
    // Whether this run suits the journey (JourneyNeeds); false with the line printed.
    bool journeyFits(const Journey& journey);
    // What --list-journeys adds to a journey's summary: what it needs of a service, " (needs the
    // stand-in's sample data, ...)"; empty when any service does.
    static std::string assumptions(const Journey& journey);
    // Whether a kept --home can be made and written; false with the line printed.
    bool homeWritable();
    // help, ?, help COMMAND; quit and exit: true when the line was one of them.
    bool promptCommand(const Command& command, bool* quit);

    bool runJourney();
    bool runScript();
    void runPrompt();

    LauncherOptions m_options;
    std::ostream& m_out;
    std::ostream& m_err;
    world::ServiceStandIn m_service;
    world::KiteStandIn m_kite;        // the Kite vendor's web services
    robin::RobinApiServer m_robinWeb; // the microblog's web API and authorisation page
    std::size_t m_robinWebSeen{0};    // its calls printed so far
    KiteApiSteps m_kiteApi;
    world::PhoneWorld m_world;
    world::AnalyticsStandIn m_analytics;
    std::string m_temporaryHome; // removed at the end; empty with --home
    // The script's lines (--script), read and checked before the run.
    std::vector<std::string> m_scriptLines;
    std::shared_ptr<AppDelegate> m_app;
    bool m_appStarted{false}; // the app ran in this home (its caches may still be writing)
    // Lets the usage records of a trip to the background be written before
    // the app comes back (a round trip through another app happens within
    // one step), so every run prints the same uploads.
    std::shared_ptr<core::NotificationObserver> m_backgroundObserver;
    bool m_running{false};
    int m_step{0};
    // The screen as last printed whole, and at which step; the next step prints it whole (a dump).
    std::vector<std::string> m_screenShown;
    int m_screenShownAt{0};
    bool m_wholeScreenNext{false};
    int m_exitCode{kSuccess};
    // While a step waits for the app to settle (settles within it included): since when, in real
    // time, and since when no request it waits for was out.
    int m_settling{0};
    std::chrono::steady_clock::time_point m_waitStart{};
    std::chrono::steady_clock::time_point m_quietSince{};
    // What was printed already, so each step shows only its own.
    std::vector<std::size_t> m_callsSeen;
    bool m_interactive{false};
    // While runLine runs a step: its failures, told once its header is out.
    bool m_holdFailures{false};
    std::vector<std::string> m_heldFailures;
    // What the last failure said (stable), for the failing step's header.
    std::string m_lastFailure;
    // What a failure owes to the stand-in's sample data (a refused login, a text of it), or to what an
    // earlier run left on the service; whether the last failure told a line of the first kind.
    SampleDataHints m_sampleDataHints;
    bool m_sampleDataTold{false};
    bool m_serviceNotFoundTold{false}; // tellServiceNotFound said it
    // Every shared device id the app has held this run, as written, in upper and in lower case.
    mutable std::vector<std::string> m_deviceIds;
};

} // namespace lirvo::launcher
