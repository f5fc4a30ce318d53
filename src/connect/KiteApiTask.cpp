#include "connect/KiteApiTask.h"

#include "connect/KiteApi.h"
#include "connect/KiteApiMessage.h"
#include "core/RunLoop.h"

#include <set>

namespace lirvo {

std::atomic<KiteApiTask*> KiteApiTask::s_running{nullptr};

namespace {
// The tasks between their start and their re-send.
std::set<std::shared_ptr<KiteApiTask>>& liveTasks() {
    static std::set<std::shared_ptr<KiteApiTask>> tasks;
    return tasks;
}
} // namespace

KiteApiTask::KiteApiTask(std::shared_ptr<KiteApiMessage> message)
    : m_message(std::move(message)) {}

KiteApiTask::~KiteApiTask() {
    KiteApiTask* self = this;
    s_running.compare_exchange_strong(self, nullptr);
}

void KiteApiTask::postOnMainThread() {
    auto self = shared_from_this();
    core::RunLoop::performOnMain([self] { self->internalMain(); });
}

void KiteApiTask::keepAlive() {
    liveTasks().insert(shared_from_this());
}

void KiteApiTask::internalMain() {
    KiteApiTask* empty = nullptr;
    if (!s_running.compare_exchange_strong(empty, this)) {
        // Another task is fetching: this message goes out now, without its
        // preview picture, as after a failed download.
        resendShareMessage();
        return;
    }
    main();
}

void KiteApiTask::resendShareMessage() {
    if (m_finished)
        return;
    m_finished = true;
    auto self = shared_from_this();
    if (m_message && m_message->object && m_message->object->isURL()) {
        m_message->setAssociatedTask(self);
        KiteApi::sendMessage(m_message);
        m_message.reset();
    }
    cancel();
    liveTasks().erase(self);
    // Ends on the next turn, so that a request calling back into the task
    // does not lose it mid-call.
    core::RunLoop::performOnMain([self] {});
}

} // namespace lirvo
