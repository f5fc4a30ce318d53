#pragma once

#include "ui/Button.h"

#include <memory>

namespace lirvo {

// A full-screen hint picture (coach mark) that covers a screen once. A tap on
// it records hint n as seen in the "MengZhao" file (key "%d" of n = YES),
// brings `MengZhaoObject` up to date and removes the hint. Its tag is n + 1000.
class FisrtMengZhao final : public ui::Button {
public:
    static constexpr int kTagBase = 1000;
    static constexpr double kSystem7Offset = 20; // points below the status bar from system 7

    // The hint for number n, ready to be added to its screen's view.
    static std::shared_ptr<FisrtMengZhao> initWith(int n);

    FisrtMengZhao() = default;

    // Its own tap action.
    void MengZhaoAction();

    // The picture of hint n on this phone's screen.
    static std::string imageName(int n);
};

} // namespace lirvo
