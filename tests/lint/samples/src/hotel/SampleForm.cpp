// Samples for the lint's own test. This file is never compiled.

void SampleForm::viewWillAppear(bool animated) {
    std::weak_ptr<SampleForm> weak = self();
    m_keyboardObserver = GuaranteeFormParts::observeKeyboard([weak] { // weak-forwarding-lambda
        if (auto alive = weak.lock())
            alive->keyboardwillshow();
    });
    m_picker->onPick([weak](int row) {
        if (auto alive = weak.lock())
            alive->pick(row + 1);
    });
    m_picker->onPick([weak](ui::View& view) {
        if (auto alive = std::dynamic_pointer_cast<SampleForm>(weak.lock()))
            alive->picked(view);
    });
}
