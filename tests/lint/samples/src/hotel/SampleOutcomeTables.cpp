// Samples for the lint's own test. This file is never compiled.

// A table built, then changed through its rows: the compiler checked what it no longer holds.
void sampleLooseTable() {
    ChangeOutcomeTable table{{.path = "/v20/sample.php", .done = {.text = "好了"}}}; // outcome-table-constant
    ChangeOutcomeRows& rows = table; // outcome-table-constant
    rows.done.text = nullptr;
    ChangeOutcomeTable* other = &table; // outcome-table-constant
}

// Tables held by each screen, which an assignment changes.
class SampleScreen {
public:
    ChangeOutcomeTable m_outcomes{{.path = "/v20/sample.php"}}; // outcome-table-constant
    const lirvo::ChangeOutcomeTable m_fixed{{.path = "/v20/sample.php"}}; // outcome-table-constant
    static const ChangeOutcomeTable kDeclared; // outcome-table-constant
    std::array<ChangeOutcomeTable, 2> m_pair; // outcome-table-constant
    mutable ChangeOutcomeRows m_rows; // outcome-table-constant
    static constexpr ChangeOutcomeTable kOutcomes{{.path = "/v20/sample.php", .done = {.text = "好了"}}};
    void sampleTakes(ChangeOutcomeTable copy); // outcome-table-constant
};

auto& kLoosened = const_cast<ChangeOutcomeRows&>(static_cast<const ChangeOutcomeRows&>(SampleScreen::kOutcomes)); // outcome-table-constant

// Constants, and what reads them: none is a hit.
inline constexpr ChangeOutcomeTable kSampleShared{{.path = "/v20/shared.php"}};
constexpr static lirvo::ChangeOutcomeTable kSampleOther{{.path = "/v20/other.php"}};
const ChangeOutcomeTable& sampleTable = SampleScreen::kOutcomes;
const ChangeOutcomeTable* const kSampleTables[] = {&SampleScreen::kOutcomes, &kSampleShared};
std::span<const ChangeOutcomeTable* const> sampleTables();
const OutcomeRow& sampleRowFor(const ChangeOutcomeTable& table, const lirvo::ChangeOutcomeRows* rows);
struct ChangeOutcomeTable;
