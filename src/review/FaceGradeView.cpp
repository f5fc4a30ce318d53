/*
 * Paints a row of five face buttons and keeps the score they give. create makes the view and then
 * build adds the buttons, tagged 1 to 5; a tap passes its button's tag to setValue, which stores
 * it and repaints the row.
 */
#include "review/FaceGradeView.h"
#include "shell/ControlActions.h"

namespace lirvo {

namespace {

constexpr double kFaceSide = 20.5;                            // points
// The faces start 37 points apart, which leaves a gap of 16.5 between them.
constexpr double kFaceX[] = {16.5, 53.5, 90.5, 127.5, 164.5}; // points

const char* faceFor(int value) {
    if (value <= 2)
        return "face_btn_1.png";
    if (value == 3)
        return "face_btn_2.png";
    return "face_btn_3.png";
}

} // namespace

std::shared_ptr<FaceGradeView> FaceGradeView::create(const ui::Rect& frame) {
    auto view = std::make_shared<FaceGradeView>(frame);
    view->build();
    return view;
}

FaceGradeView::FaceGradeView(const ui::Rect& frame)
    : ui::View(frame) {}

void FaceGradeView::build() {
    // sharedView needs an existing owner, so this cannot run in the constructor. The weak pointer
    // avoids a cycle, as the view owns the buttons that hold the action.
    std::weak_ptr<FaceGradeView> weak = std::static_pointer_cast<FaceGradeView>(sharedView());
    for (int i = 0; i < 5; ++i) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({kFaceX[i], 5, kFaceSide, kFaceSide});
        button->setTag(i + 1);
        button->setImage(ui::Image::imageNamed(kEmptyFace), ui::controlState::kNormal);
        button->addTarget(
            weak, "faceButtonClicked:", controlActions::boundTo(weak)(&FaceGradeView::faceButtonClicked),
            ui::controlEvent::kTouchUpInside);
        addSubview(button);
        m_faceButtons[static_cast<std::size_t>(i)] = button;
    }
}

// The tapped face scores the row and repaints it.
void FaceGradeView::faceButtonClicked(ui::Control& sender) {
    setValue(sender.tag());
}

void FaceGradeView::setValue(int value) {
    m_value = value;
    if (value < 1 || value > 5)
        return;
    // A score of 3 puts "face_btn_2.png" on the first three faces and the empty face on the last
    // two.
    for (int i = 0; i < 5; ++i) {
        m_faceButtons[static_cast<std::size_t>(i)]->setImage(
            ui::Image::imageNamed(i < value ? faceFor(value) : kEmptyFace), ui::controlState::kNormal);
    }
}

} // namespace lirvo
