#pragma once

namespace lirvo {

// The screen behind a pull-to-refresh header: told when the user pulled far
// enough and let go. It then reloads, calling startLoading and, when the
// answer is in, stopLoading.
class RefreshViewDelegate {
public:
    virtual ~RefreshViewDelegate() = default;
    virtual void refreshViewDidCallBack() = 0;
};

} // namespace lirvo
