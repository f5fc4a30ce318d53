/*
 * Runs a caller's escaping function over one fixed list of texts and compares the results by
 * position. The order of the list is therefore a contract: adding, removing or moving a sample
 * means changing the expected tables with it.
 */
#include "support/EscapeSamples.h"

#include <gtest/gtest.h>

namespace support {

const std::vector<std::string>& escapeSamples() {
    // The literal "a\xff" "b" is split because the hex escape would otherwise take the b as a
    // further digit.
    static const std::vector<std::string> samples = {
        "~",
        "[",
        "]",
        "#",
        "'",
        "@",
        "%41",
        "%zz",
        "锦",
        "a\xff"
        "b",
        "a[b]c#d~e%f",
    };
    return samples;
}

void expectEscapes(const char* caller,
                   const std::function<std::optional<std::string>(const std::string&)>& escape,
                   const std::vector<std::optional<std::string>>& expected) {
    const std::vector<std::string>& samples = escapeSamples();
    // ASSERT returns on a length mismatch, so the loop cannot index past the end of a shorter
    // table.
    ASSERT_EQ(expected.size(), samples.size()) << caller;
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ(escape(samples[i]), expected[i]) << caller << ", sample " << i;
}

} // namespace support
