// Samples for the lint's own test. This file is never compiled.

// The record's own folder writes and reads the note.
core::Error SampleRecord::recordedOn(core::Error error, bool sentWhole) {
    error.note = std::make_shared<const SampleRecord>(sentWhole);
    return error;
}

const SampleRecord* SampleRecord::of(const core::Error& error) {
    return dynamic_cast<const SampleRecord*>(error.note.get());
}
