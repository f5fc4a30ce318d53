#include "ui/MainLoop.h"

#include "core/Clock.h"
#include "core/RunLoop.h"
#include "core/Timer.h"

#include <map>
#include <memory>

namespace ui {

namespace {

struct Pending {
    std::shared_ptr<core::Timer> timer;
    MainLoop::Kind kind{MainLoop::Kind::Work};
    double due{0}; // seconds since 1970
};

struct LoopState {
    std::map<MainLoop::Id, Pending> pending;
    MainLoop::Id nextId{1};
    // Bumped by a reset: work queued for a turn under an older generation is
    // dropped when the turn comes.
    std::uint64_t generation{0};
};

// Never destroyed: layers and views that go away while statics are torn
// down at exit still cancel what they scheduled.
LoopState& state() {
    static auto* s = new LoopState();
    return *s;
}

} // namespace

void MainLoop::performOnNextTurn(std::function<void()> work) {
    core::RunLoop::main().perform([generation = state().generation, work = std::move(work)] {
        if (generation == state().generation) {
            work();
        }
    });
}

MainLoop::Id MainLoop::performAfter(double seconds, std::function<void()> work, Kind kind,
                                    const std::string& mode) {
    LoopState& s = state();
    const Id id = s.nextId++;
    auto timer = core::Timer::createSingleShot(seconds, [id, work = std::move(work)](core::Timer&) {
        if (state().pending.erase(id) == 0) {
            return; // cancelled (or reset) while it was being fired
        }
        work();
    });
    s.pending[id] = Pending{timer, kind, timer->fireDate().timeIntervalSince1970()};
    core::RunLoop::main().addTimer(timer, mode.empty() ? std::string(core::RunLoop::kCommonModes) : mode);
    return id;
}

bool MainLoop::cancel(Id id) {
    auto& pending = state().pending;
    auto it = pending.find(id);
    if (it == pending.end()) {
        return false;
    }
    auto timer = std::move(it->second.timer);
    pending.erase(it);
    timer->invalidate();
    return true;
}

std::optional<double> MainLoop::nextAnimationEnd() {
    std::optional<double> first;
    for (const auto& [id, p] : state().pending) {
        if (p.kind == Kind::AnimationEnd && (!first || p.due < *first)) {
            first = p.due;
        }
    }
    return first;
}

std::size_t MainLoop::pendingCount(Kind kind) {
    std::size_t count = 0;
    for (const auto& [id, p] : state().pending) {
        count += p.kind == kind ? 1 : 0;
    }
    return count;
}

void MainLoop::resetForTesting() {
    LoopState& s = state();
    auto pending = std::move(s.pending);
    s.pending.clear();
    ++s.generation;
    for (auto& [id, p] : pending) {
        p.timer->invalidate();
    }
}

double MainLoop::now() {
    return core::Clock::now().timeIntervalSince1970();
}

} // namespace ui
