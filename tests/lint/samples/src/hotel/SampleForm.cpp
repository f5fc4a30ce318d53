// Samples for the lint's own test. This file is never compiled.

void SampleForm::viewWillAppear(bool animated) {
    // Each closure below copies this weak pointer, so storing one in a member does not by itself
    // keep the form alive.
    std::weak_ptr<SampleForm> weak = self();
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard([weak] { // weak-forwarding-lambda
        if (auto alive = weak.lock())
            alive->keyboardwillshow();
    });
    // The callback's timer argument goes unnamed because onTimeout() takes nothing.
    m_timer = core::Timer::scheduledSingleShot(1.0, [weak](core::Timer&) { // weak-forwarding-lambda
        if (auto alive = weak.lock()) {
            alive->onTimeout();
        }
    });
    m_observer = center.addObserver(kName, nullptr, [weak](const core::Notification& note) { // weak-forwarding-lambda
        // Binding the temporary to a const reference extends its life to the end of the if, so the
        // form outlives the call.
        if (const auto& alive = weak.lock())
            alive->orientationChanged(note);
    });
    m_button->addTarget(weak, "back:", [weak](ui::Control& sender, const ui::Event* event) { // weak-forwarding-lambda
        if (std::shared_ptr<SampleForm> alive = weak.lock())
            alive->back(sender, event);
    });
    m_picker->onDone([weak = weak_from_this()](int row) { // weak-forwarding-lambda
        if (auto alive = weak.lock())
            alive->picked(row);
    });
    // The raw this keeps nothing alive, so the body reaches the form only through the locked
    // pointer.
    m_picker->onCancel([weak, this]() mutable { // weak-forwarding-lambda
        if (auto alive = weak.lock(); alive)
            alive->cancelled();
    });
    m_list->onRow([weak](int row) { // weak-forwarding-lambda
        auto alive = weak.lock();
        // Once the form has gone, lock() gives null and the row is dropped.
        if (!alive)
            return;
        alive->openRow(row);
    });
    m_list->onRefresh([weak]() -> void { // weak-forwarding-lambda
        const auto alive = weak.lock();
        if (alive == nullptr) {
            return;
        }
        alive->refresh();
    });
    // Not the helper written out: the argument is computed, the pointer cast, or more is done.
    m_picker->onPick([weak](int row) {
        // Row 0 arrives as pick(1).
        if (auto alive = weak.lock())
            alive->pick(row + 1);
    });
    m_picker->onPick([weak](ui::View& view) {
        // Casting a null pointer gives null, so an expired form and one of another type both skip
        // the call.
        if (auto alive = std::dynamic_pointer_cast<SampleForm>(weak.lock()))
            alive->picked(view);
    });
    m_list->onRow([weak](int row) {
        auto alive = weak.lock();
        if (!alive)
            return;
        alive->openRow(row);
        // The local shared pointer still holds the form here, even if openRow() released its last
        // other owner.
        alive->scrollToTop();
    });
}
