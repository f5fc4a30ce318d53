// Samples for the lint's own test. This file is never compiled.

// A screen's own copy of the delivery record's layout, read through the error's note: the cast
// compiles, and links, since the record is a plain class in memory.
struct SampleRecordCopy {
    void* table;
    bool requestSentWhole;
    bool replyStarted;
};

bool sampleSentWhole(const core::Error& error) {
    const auto* record = reinterpret_cast<const SampleRecordCopy*>(error.note.get()); // error-note
    return record != nullptr && record->requestSentWhole;
}

bool sampleReplyStarted(const core::Error* failure) {
    const auto* record = static_cast<const SampleRecordCopy*>(failure -> note.get()); // error-note
    return record != nullptr && record->replyStarted;
}

const auto kSampleNote = &core::Error::note; // error-note
const auto kSampleNoteAt = offsetof(core::Error, note); // error-note
const core::Error kSampleError{.domain = "sample", .note = nullptr}; // error-note

// Not the error's note: a stand-in's own note(), a note of its own, a comment naming error.note.
void sampleNotes(PeerApp& app, std::vector<std::string>& notes) {
    app.note("opened");
    app.note ("received");
    std::string note = "posted: ";
    for (const auto& each : notes)
        note += each;
}
