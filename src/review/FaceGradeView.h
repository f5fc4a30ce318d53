#pragma once

#include "ui/Button.h"
#include "ui/View.h"

#include <array>
#include <memory>

namespace lirvo {

// A row of five faces that scores one side of a stay from 1 to 5; 0 while
// not given. The faces up to the score show the score's mood, the rest an
// empty face.
class FaceGradeView final : public ui::View {
public:
    static constexpr const char* kEmptyFace = "face_btn_4.png";

    // Made with std::make_shared (the buttons reach it weakly).
    static std::shared_ptr<FaceGradeView> create(const ui::Rect& frame);
    explicit FaceGradeView(const ui::Rect& frame);

    int value() const { return m_value; }
    // 1 to 5 repaints the faces; any other value is only kept.
    void setValue(int value);
    void faceButtonClicked(ui::Control& sender);

    // faceButton1 .. faceButton5 as 1 .. 5.
    ui::Button& faceButton(int number) { return *m_faceButtons.at(static_cast<std::size_t>(number - 1)); }

    std::string className() const override { return "FaceGradeView"; }

private:
    void build();

    std::array<std::shared_ptr<ui::Button>, 5> m_faceButtons;
    int m_value{0};
};

} // namespace lirvo
