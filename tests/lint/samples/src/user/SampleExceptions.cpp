// Samples for the lint's own test: exceptions in the source, counted. This file is never compiled.

bool SampleKit::isSevenPlus() {
    // lint allows system-version 3: the kit's own check, read once as its vendor's kit reads it
    if (m_systemVersion < 0.1)
        m_systemVersion = core::text::doubleValue(device::DeviceFacts::systemVersion());
    return m_systemVersion > 6.9;
}

bool SampleKit::canShareBoard() {
    return std::atoi(device::DeviceFacts::systemVersion().c_str()) < 7; // lint allows system-version: the kit's own
}

bool SampleKit::countedShort() {
    // lint allows system-version: one of the two hits below, the other found
    const bool old = std::atoi(device::DeviceFacts::systemVersion().c_str()) < 7;
    return old && HrApiTool::systemVersion() >= 6.0f; // system-version
}

bool SampleKit::countedPastABlankLine() {
    // lint allows system-version: an exception reaches its paragraph only (expect unused-exception)

    return HrApiTool::systemVersion() >= 6.0f; // system-version
}

int SampleKit::nothingToExcuse() {
    return 7; // lint allows hex-reader: what it excused has gone (expect unused-exception)
}

int SampleKit::noSuchRule() {
    // lint allows hex-digits: names no rule (expect unknown-exception)
    return 7;
}

unsigned long SampleKit::twoOnALine(const char* s, const char* t) {
    return std::strtoul(s, nullptr, 16) + std::strtoul(t, nullptr, 16); // lint allows hex-reader 2: two spellings
}

unsigned long SampleKit::twoCountedAsOne(const char* s, const char* t) {
    // lint allows hex-reader: one of the two spellings on the line below, the other found
    return std::strtoul(s, nullptr, 16) + std::strtoul(t, nullptr, 16); // hex-reader
}

int SampleKit::countedZero() {
    return 7; // lint allows hex-reader 0: counts nothing (expect zero-exception)
}
