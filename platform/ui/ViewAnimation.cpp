/*
 * Keeps a stack of animations still being set up and a list of committed ones, and turns each into
 * a log record and one timed call on the main loop. Nothing is interpolated: noteChange files what
 * the views report under the innermost open animation. Both forms meet in commit, which schedules
 * finish; interruptAnimations cancels that work and schedules finish with false instead. finish
 * removes the running entry by id, so an animation ends at most once. The state is one static
 * object without a lock.
 */
#include "ui/ViewAnimation.h"

#include "core/Log.h"
#include "ui/Geometry.h"
#include "ui/MainLoop.h"
#include "ui/View.h"

#include <algorithm>

namespace ui {

namespace {

// Carries one animation from the open stack to its end. The log gets a separate copy of the record
// at commit, and completed and interrupted are set only in that copy.
struct OpenAnimation {
    AnimationRecord record;
    ViewAnimation::Completion completion;
    std::weak_ptr<const void> didStopDelegate;
    bool hasDidStopDelegate{false};
    ViewAnimation::DidStop didStop;
    bool beginCommitForm{false};
};

// A committed animation whose completion has not run yet. The main loop's
// work that ends it owns it (as it owns every pending work), so what its
// completion holds goes when that work goes; the list only points at it.
struct PendingAnimation {
    std::uint64_t id{0};
    MainLoop::Id end{0}; // the main loop's work that ends it; 0 once interrupted
    std::weak_ptr<OpenAnimation> animation;
};

struct AnimationState {
    std::vector<OpenAnimation> open; // innermost last
    std::vector<PendingAnimation> running;
    std::vector<AnimationRecord> log;
    std::uint64_t nextId{1};
    std::size_t pending{0};
    bool enabled{true};
};

AnimationState& animationState() {
    static AnimationState s;
    return s;
}

// The curve sits in bits 16 to 19: kCurveEaseOut is 2 << 16, so the shift and mask give 2, which
// is EaseOut.
AnimationCurve curveOf(std::uint32_t options) {
    return static_cast<AnimationCurve>((options >> 16) & 0xF);
}

// The transition sits in bits 20 to 23. kTransitionCrossDissolve gives 5, which has no enumerator,
// so it is recorded as None; the record's options still show it.
AnimationTransition transitionOf(std::uint32_t options) {
    switch ((options >> 20) & 0xF) {
    case 1:
        return AnimationTransition::FlipFromLeft;
    case 2:
        return AnimationTransition::FlipFromRight;
    case 3:
        return AnimationTransition::CurlUp;
    case 4:
        return AnimationTransition::CurlDown;
    default:
        return AnimationTransition::None;
    }
}

// Answers nullptr when a block animation is on top, even if a begin/commit one is open further
// out. The pointer holds only until the stack next changes, so use it at once.
OpenAnimation* innermost(const char* caller) {
    auto& open = animationState().open;
    if (open.empty() || !open.back().beginCommitForm) {
        core::Log::line(std::string(caller) + " outside beginAnimations/commitAnimations is ignored");
        return nullptr;
    }
    return &open.back();
}

// Ends a running animation once: its record, then its completion and
// did-stop callback with `finished`.
void finish(std::uint64_t id, const std::shared_ptr<OpenAnimation>& animation, bool finished) {
    AnimationState& st = animationState();
    auto it = std::find_if(st.running.begin(), st.running.end(),
                           [id](const PendingAnimation& p) { return p.id == id; });
    if (it == st.running.end()) {
        return; // ended already, or gone with a reset
    }
    // The entry goes before the callbacks run, because they may commit new animations and so
    // change both lists, and a second finish with this id must find nothing.
    st.running.erase(it);
    --st.pending;
    // After clearLog no record matches; the callbacks below run all the same.
    for (auto& r : st.log) {
        if (r.id == id) {
            r.completed = true;
            r.interrupted = !finished;
        }
    }
    const std::string name = animation->record.name;
    if (animation->completion) {
        animation->completion(finished);
    }
    if (animation->didStop) {
        if (!animation->hasDidStopDelegate || !animation->didStopDelegate.expired()) {
            animation->didStop(name, finished);
        }
    }
}

void commit(OpenAnimation animation) {
    AnimationState& s = animationState();
    AnimationRecord& record = animation.record;
    record.id = s.nextId++;
    record.startTime = MainLoop::now();
    if (!s.enabled) {
        record.duration = 0;
        record.delay = 0;
    }
    s.log.push_back(record);
    ++s.pending;
    const std::uint64_t id = record.id;
    // A delay of 0.5 and a duration of 0.2 end the animation 0.7 s from now. The repeat and
    // autoreverse options do not lengthen this.
    const double seconds = record.delay + record.duration;
    auto owned = std::make_shared<OpenAnimation>(std::move(animation));
    s.running.push_back(PendingAnimation{id, 0, owned});
    s.running.back().end = MainLoop::performAfter(
        seconds, [id, owned] { finish(id, owned, true); }, MainLoop::Kind::AnimationEnd);
}

// The animation must be on the stack while the block runs so that noteChange finds it. Nested
// animations may move the vector's elements, so it is fetched again through back() afterwards. The
// block has to commit whatever it begins, since the top is taken to be this animation.
void runBlock(OpenAnimation animation, const ViewAnimation::Animations& animations) {
    animationState().open.push_back(std::move(animation));
    if (animations) {
        animations();
    }
    OpenAnimation done = std::move(animationState().open.back());
    animationState().open.pop_back();
    commit(std::move(done));
}

} // namespace

bool AnimationRecord::changed(const View* view, std::string_view property) const {
    return std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
        return c.first.lock().get() == view && (property.empty() || c.second == property);
    });
}

std::string AnimationRecord::description() const {
    static const char* curves[] = {"easeInOut", "easeIn", "easeOut", "linear"};
    static const char* transitions[] = {"none", "flipFromLeft", "flipFromRight", "curlUp", "curlDown"};
    std::string text = (name.empty() ? std::string("(block)") : name) + " " + formatNumber(duration) +
                       "s delay " + formatNumber(delay) + " " + curves[static_cast<int>(curve)] + " " +
                       transitions[static_cast<int>(transition)];
    if (auto view = transitionView.lock()) {
        text += " on " + view->className();
    }
    std::string changed;
    for (const auto& [weak, property] : changes) {
        auto view = weak.lock();
        changed += (changed.empty() ? "" : ", ") + (view ? view->className() : std::string("(gone)")) + "." +
                   property;
    }
    if (!changed.empty()) {
        text += ": " + changed;
    }
    return text;
}

void ViewAnimation::animate(double duration, const Animations& animations, Completion completion) {
    animate(duration, 0, animationOptions::kNone, animations, std::move(completion));
}

void ViewAnimation::animate(double duration, double delay, std::uint32_t options,
                            const Animations& animations, Completion completion) {
    OpenAnimation a;
    a.record.duration = duration;
    a.record.delay = delay;
    a.record.options = options;
    a.record.curve = curveOf(options);
    a.completion = std::move(completion);
    runBlock(std::move(a), animations);
}

void ViewAnimation::transition(View& view, double duration, std::uint32_t options,
                               const Animations& animations, Completion completion) {
    OpenAnimation a;
    a.record.duration = duration;
    a.record.options = options;
    a.record.curve = curveOf(options);
    a.record.transition = transitionOf(options);
    a.record.transitionView = std::static_pointer_cast<View>(view.weak_from_this().lock());
    a.completion = std::move(completion);
    runBlock(std::move(a), animations);
}

void ViewAnimation::beginAnimations(std::string name) {
    OpenAnimation a;
    a.record.name = std::move(name);
    a.record.duration = 0.2; // the platform's default for this form
    a.beginCommitForm = true;
    animationState().open.push_back(std::move(a));
}

void ViewAnimation::setAnimationDuration(double seconds) {
    if (auto* a = innermost("setAnimationDuration")) {
        a->record.duration = seconds;
    }
}

void ViewAnimation::setAnimationDelay(double seconds) {
    if (auto* a = innermost("setAnimationDelay")) {
        a->record.delay = seconds;
    }
}

void ViewAnimation::setAnimationCurve(AnimationCurve curve) {
    if (auto* a = innermost("setAnimationCurve")) {
        a->record.curve = curve;
    }
}

void ViewAnimation::setAnimationTransition(AnimationTransition transition, View& view, bool cache) {
    if (auto* a = innermost("setAnimationTransition")) {
        a->record.transition = transition;
        a->record.transitionView = std::static_pointer_cast<View>(view.weak_from_this().lock());
        a->record.transitionCache = cache;
    }
}

// Only whether the count is nonzero is kept, as a flag; zero leaves a flag already set alone.
void ViewAnimation::setAnimationRepeatCount(double count) {
    if (auto* a = innermost("setAnimationRepeatCount"); a && count != 0) {
        a->record.options |= animationOptions::kRepeat;
    }
}

void ViewAnimation::setAnimationRepeatAutoreverses(bool autoreverses) {
    if (auto* a = innermost("setAnimationRepeatAutoreverses"); a && autoreverses) {
        a->record.options |= animationOptions::kAutoreverse;
    }
}

void ViewAnimation::setAnimationBeginsFromCurrentState(bool fromCurrentState) {
    if (auto* a = innermost("setAnimationBeginsFromCurrentState"); a && fromCurrentState) {
        a->record.options |= animationOptions::kBeginFromCurrentState;
    }
}

// expired() is true both for a weak pointer that was never set and for one whose object has died,
// so the ownership order tells them apart here. finish skips the callback only for a delegate that
// has died.
void ViewAnimation::setAnimationDidStop(std::weak_ptr<const void> delegate, DidStop didStop) {
    if (auto* a = innermost("setAnimationDidStop")) {
        // An empty weak pointer (no delegate object) calls back unconditionally.
        a->hasDidStopDelegate = delegate.owner_before(std::weak_ptr<const void>{}) ||
                                std::weak_ptr<const void>{}.owner_before(delegate);
        a->didStopDelegate = std::move(delegate);
        a->didStop = std::move(didStop);
    }
}

void ViewAnimation::commitAnimations() {
    auto& open = animationState().open;
    if (open.empty() || !open.back().beginCommitForm) {
        core::Log::line("commitAnimations without beginAnimations is ignored");
        return;
    }
    OpenAnimation done = std::move(open.back());
    open.pop_back();
    commit(std::move(done));
}

void ViewAnimation::setAnimationsEnabled(bool enabled) {
    animationState().enabled = enabled;
}

bool ViewAnimation::areAnimationsEnabled() {
    return animationState().enabled;
}

// Only the innermost open animation gets the change; outer ones do not learn of it. Noting "frame"
// twice for one view leaves a single entry.
void ViewAnimation::noteChange(View& view, std::string_view property) {
    auto& open = animationState().open;
    if (open.empty()) {
        return;
    }
    auto weak = view.weak_from_this();
    if (weak.expired()) {
        return; // a view being built is not animated
    }
    auto& changes = open.back().record.changes;
    View* raw = &view;
    bool known = std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
        return c.first.lock().get() == raw && c.second == property;
    });
    if (!known) {
        changes.emplace_back(std::static_pointer_cast<View>(weak.lock()), std::string(property));
    }
}

// Matches on noted changes only, so a view that is merely the transition view does not count.
std::size_t ViewAnimation::interruptAnimations(const View& view) {
    AnimationState& s = animationState();
    std::size_t count = 0;
    for (auto& pending : s.running) {
        std::shared_ptr<OpenAnimation> animation = pending.animation.lock();
        if (pending.end == 0 || !animation || !animation->record.changed(&view)) {
            continue;
        }
        // The shared pointer locked above keeps the callbacks alive once the cancelled work lets
        // go of them. The entry stays in the list, with end 0 so that a second call passes over
        // it; without the entry, finish would return before calling back.
        MainLoop::cancel(pending.end);
        pending.end = 0;
        const std::uint64_t id = pending.id;
        MainLoop::performOnNextTurn([id, animation] { finish(id, animation, false); });
        ++count;
    }
    return count;
}

bool ViewAnimation::isInsideAnimation() {
    return !animationState().open.empty();
}

// The list is live: a later commit appends to it and may move the records, so a reference to one
// record must not be kept across a commit.
const std::vector<AnimationRecord>& ViewAnimation::log() {
    return animationState().log;
}

void ViewAnimation::clearLog() {
    animationState().log.clear();
}

std::size_t ViewAnimation::pendingCount() {
    return animationState().pending;
}

// Ids start at 1 again, so the main loop must be reset along with this: old work left there could
// end a new animation that has the same id.
void ViewAnimation::resetForTesting() {
    animationState() = AnimationState{};
}

} // namespace ui
