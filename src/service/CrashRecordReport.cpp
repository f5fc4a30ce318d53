/*
 * Turns a stored crash record into a feedback form, posts it and deletes it once it has been
 * accepted. sendStoredRecord keeps a copy of what it sends, and serviceFinished compares that copy
 * with the stored value before removing anything.
 */
#include "service/CrashRecordReport.h"

#include "core/Log.h"
#include "core/Text.h"
#include "core/UserDefaults.h"
#include "service/ReplyFields.h"
#include "service/SiftService.h"
#include "service/SystemObject.h"
#include "ui/Screen.h"

namespace lirvo {

using core::Value;

CrashRecordReport::Facts CrashRecordReport::Facts::current() {
    SystemObject system;
    const ui::Rect bounds = ui::Screen::mainScreen().bounds();
    Facts facts;
    facts.softVersion = system.getSoftVersion();
    // The casts cut off any fraction and give "%d" the int it needs: 320.0 by 568.0 becomes
    // "320*568".
    facts.screenSize = core::text::format("%d*%d", static_cast<int>(bounds.size.width),
                                          static_cast<int>(bounds.size.height));
    facts.model = system.getSystemModel();
    facts.systemVersion = system.getSystemVersion();
    return facts;
}

std::shared_ptr<CrashRecordReport> CrashRecordReport::create() {
    // Shared ownership must exist before sendStoredRecord runs, because weak_from_this gives an
    // empty pointer on an object no shared_ptr owns, and the reply would find no delegate.
    return std::make_shared<CrashRecordReport>();
}

Value CrashRecordReport::feedbackDictionary(const Value& record, const Facts& facts) {
    const std::string report = "<error = " + ReplyFields::text(record["reason"]) + ">" + //
                               "<soft = " + facts.softVersion + ">" +                    //
                               "<size = " + facts.screenSize + ">" +                     //
                               "<model = " + facts.model + ">" +                         //
                               "<version = " + facts.systemVersion + ">" +               //
                               "<username = " + ReplyFields::text(record["username"]) + ">";
    return Value::dictionary({
        {"body", ReplyFields::text(record["str"])},
        {"title1", ReplyFields::text(record["name"])},
        {"title2", report},
    });
}

bool CrashRecordReport::sendStoredRecord() {
    Value record = core::UserDefaults::standard().object(kCrashRecordKey);
    if (record.isNull())
        return false;
    if (!record.isDictionary()) {
        core::Log::line("The stored crash record is not a dictionary; it is not sent");
        return false;
    }
    m_record = record;
    m_siftService = std::make_shared<SiftService>();
    // The delegate is set before the post goes out, so no reply can arrive without a receiver.
    m_siftService->setDelegate(weak_from_this());
    m_siftService->app_error_feedback(feedbackDictionary(record, Facts::current()));
    // True means handed to the service, not accepted by it.
    return true;
}

void CrashRecordReport::serviceFinished(int /*handle*/) {
    // Replies to other calls, and any outcome but a clear acceptance, leave the record stored.
    if (!m_siftService || m_siftService->siftServiceState() != SiftService::kAppErrorFeedback ||
        m_siftService->errorFeedbackAccepted() != true)
        return;
    core::UserDefaults& defaults = core::UserDefaults::standard();
    // Only the record that was sent: one written since stays for the next start.
    if (defaults.object(kCrashRecordKey) != m_record)
        return;
    defaults.removeObject(kCrashRecordKey);
    defaults.synchronize();
}

} // namespace lirvo
