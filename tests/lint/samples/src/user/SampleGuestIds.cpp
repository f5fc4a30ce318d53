// Samples for the lint's own test: a guest known by the phone's row number. This file is never compiled.

bool SamplePicker::isOpen(const HotelContactModel& guest) const {
    return m_openRename && m_openRename->id == guest.rowid(); // row-number-as-id
}

std::string SamplePicker::keyOf(const std::shared_ptr<HotelContactModel>& guest) const {
    return core::text::formatD(guest -> rowid ()); // row-number-as-id
}

void SamplePicker::take(HotelContactModel& guest, const core::Value& entry) {
    guest.setRowid(static_cast<std::int32_t>(entry["id"].intValue())); // row-number-as-id
    guest.setValueForKey(entry["id"], "rowid"); // row-number-as-id
    m_ids.push_back(guest.valueForKey("rowid").intValue()); // row-number-as-id
}

const auto kSampleRowOf = &ModelBase::rowid; // row-number-as-id

std::string SamplePicker::idOf(const std::shared_ptr<HotelContactModel>& guest) const {
    return core::text::formatD(guest->rowid()); // lint allows row-number-as-id: a guest the phone alone holds
}

// Not the row number of a model: the database's last insert, a row order in SQL, a comment naming rowid().
long long SampleStore::lastRow() const {
    return m_db ? sqlite3_last_insert_rowid(m_db.get()) : 0;
}

void SampleStore::newestFirst() {
    search(core::Value(), "rowid desc", 0, kMost);
    m_rowids.clear();
}
