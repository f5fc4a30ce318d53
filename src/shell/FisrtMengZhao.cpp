/*
 * Makes a button that fills the screen with a numbered picture and goes away when tapped. The
 * number travels in the tag, and the tap reads it back from there to mark the hint in the saved
 * dictionary.
 */
#include "shell/FisrtMengZhao.h"

#include "core/Text.h"
#include "storage/LocalFileTool.h"
#include "storage/MengZhaoObject.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "ui/SystemLook.h"

namespace lirvo {

std::shared_ptr<FisrtMengZhao> FisrtMengZhao::initWith(int n) {
    auto hint = std::make_shared<FisrtMengZhao>();
    ui::Rect frame = ui::Screen::mainScreen().bounds();
    if (ui::SystemLook::isSevenOrLater())
        frame.origin.y += kSystem7Offset;
    hint->setFrame(frame);
    hint->setBackgroundImage(ui::Image::imageNamed(imageName(n)), ui::controlState::kNormal);
    // The hint owns its action: it runs while the hint lives.
    FisrtMengZhao* self = hint.get();
    // A shared pointer captured here would make the hint hold itself and never be freed.
    hint->addAction(
        "MengZhaoAction:", [self](ui::Control&, const ui::Event*) { self->MengZhaoAction(); },
        ui::controlEvent::kTouchUpInside);
    hint->setTag(n + kTagBase);
    return hint;
}

std::string FisrtMengZhao::imageName(int n) {
    const char* pattern = ui::Screen::mainScreen().isTall() ? "5MengZhaoPhoto%d.png" : "MengZhaoPhoto%d.png";
    return core::text::format(pattern, n);
}

void FisrtMengZhao::MengZhaoAction() {
    core::Value flags = LocalFileTool::loadMutableDictonaryFromFile("MengZhao", "sav");
    // When no dictionary was loaded nothing is recorded, yet the hint still goes.
    if (flags.isDictionary()) {
        flags.set(core::text::format("%d", tag() - kTagBase), core::Value(true));
        LocalFileTool::saveMutableDictonaryToFile(flags, "MengZhao", "sav");
        auto shared = MengZhaoObject::sharedMengZhaoObject();
        // Copies entries 4 and 5 whichever hint was tapped; tag 1004 writes key "4".
        shared->setMengZhao0(flags["4"].boolValue());
        shared->setMengZhao1(flags["5"].boolValue());
    }
    // Keeps this hint alive until its action has returned.
    auto keepAlive = sharedView();
    removeFromSuperview();
}

} // namespace lirvo
