#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lirvo::launcher {

// A text a command names and the texts the screen shows, as the eye reads
// them: buttons are often padded with blanks ("价格 ", "      收藏") that
// nobody sees, so `tap "价格"` finds "价格 " when it is the only shown text
// that reads so; a text that finds nothing is told with the shown texts
// nearest to it; and the transcript marks the padding it keeps.
class TextMatch final {
public:
    TextMatch() = delete;

    // Without the blanks (spaces, tabs, ideographic spaces) at either end.
    static std::string trimmed(const std::string& text);
    // Whether blanks lead or trail it (a text of blanks alone too).
    static bool padded(const std::string& text);
    // How the transcript prints it: a padded text in double quotes, so its
    // blanks show ("\"价格 \""); others as they are.
    static std::string marked(const std::string& text);

    // The shown text `wanted` stands for: itself when it is shown; else the
    // one shown text that differs from it only by the blanks around them
    // (nothing when none does, or several differing texts do; `*ambiguous`
    // then names them).
    static std::optional<std::string> find(const std::string& wanted, const std::vector<std::string>& shown,
                                           std::vector<std::string>* ambiguous = nullptr);
    // At most `count` shown texts nearest to `wanted` (by edits of whole
    // characters, reading order between equals); a text more than half of
    // whose characters would change is no near one.
    static std::vector<std::string> nearest(const std::string& wanted, const std::vector<std::string>& shown,
                                            std::size_t count = 3);
    // What a failure adds for a text that found nothing: " (the nearest shown: \"A\", \"B \")",
    // or " (shown apart from their blanks: ...)" when several matched; "" without either.
    static std::string missNote(const std::string& wanted, const std::vector<std::string>& shown);
};

} // namespace lirvo::launcher
