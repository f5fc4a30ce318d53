/*
 * Checks the address book's access rule and the name index that groups, sorts and searches people.
 * The fixture fills AddressBook's static state and pins the system version through a Settings
 * override, so the first test can switch the authorization status and the version between reads.
 * The collation tests need none of this: they take the shared IndexedCollation and run tables of
 * names through section lookup, sorting and prefix matching.
 */
#include "contacts/AddressBook.h"
#include "contacts/IndexedCollation.h"

#include "core/Settings.h"
#include "device/DeviceFacts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using contacts::AddressBook;
using contacts::AuthorizationStatus;
using contacts::IndexedCollation;
using contacts::Person;

// AddressBook and Settings keep their state between tests, so both ends reset it: the start drops
// what an earlier test left, the end keeps the pinned version from leaking.
class PeopleTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddressBook::resetForTesting();
        core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("7.0"));
        AddressBook::setPeople({{1, "Zhang San", "San", "Zhang", {"(000) 1234-5678"}, {}},
                                {2, std::nullopt, "Li", std::nullopt, {}, {"li@example.test"}}});
    }
    void TearDown() override {
        AddressBook::resetForTesting();
        core::Settings::clearOverrides();
    }
};

TEST_F(PeopleTest, PeopleAreReadOnlyWithAccessFromSystemSix) {
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_TRUE(AddressBook::copyArrayOfAllPeople().empty());
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Authorized);
    auto people = AddressBook::copyArrayOfAllPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].phones, std::vector<std::string>{"(000) 1234-5678"});
    EXPECT_EQ(AddressBook::copyCompositeName(people[0]), "Zhang San");
    // The second record carries "Li" but no composite name, and none is made up from the other
    // fields.
    EXPECT_EQ(AddressBook::copyCompositeName(people[1]), std::nullopt);
    EXPECT_EQ(AddressBook::peopleReadCount(), 2u);

    // Before 6.0 there is nothing to authorise.
    core::Settings::setOverride(device::DeviceFacts::kSystemVersionKey, core::Value("5.1"));
    // Set again because the status is still Authorized from above; only a denied status shows that
    // the version alone lets the read through.
    AddressBook::setAuthorizationStatus(AuthorizationStatus::Denied);
    EXPECT_EQ(AddressBook::copyArrayOfAllPeople().size(), 2u);
}

TEST(IndexedCollationTest, SectionsAreLettersOfTheLatinFormThenHash) {
    const IndexedCollation& collation = IndexedCollation::currentCollation();
    ASSERT_EQ(collation.sectionTitles().size(), 27u);
    EXPECT_EQ(collation.sectionTitles().front(), "A");
    EXPECT_EQ(collation.sectionTitles()[25], "Z");
    // A to Z fill sections 0 to 25, so "#" is the last, 26. Index titles and sections run one to
    // one: title 3 leads to section 3.
    EXPECT_EQ(collation.sectionIndexTitles().back(), "#");
    EXPECT_EQ(collation.sectionForSectionIndexTitleAtIndex(3), 3);

    // Accents are dropped and Chinese goes by its Latin reading (张 is zhang, hence Z). Leading
    // blanks do not count. A digit, an empty name and no name at all end in "#".
    const struct {
        std::optional<std::string> name;
        std::string section;
    } cases[] = {
        {"Zhang", "Z"},  {"zhōu", "Z"},  {"张三", "Z"}, {"王小明", "W"}, {"Émile", "E"},
        {"ørsted", "O"}, {"  bob", "B"}, {"123", "#"},  {"", "#"},       {std::nullopt, "#"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(collation.sectionTitles()[static_cast<std::size_t>(collation.sectionForName(c.name))],
                  c.section)
            << c.name.value_or("<none>");
}

TEST(IndexedCollationTest, SortingIgnoresCaseAndAccentsAndKeepsEqualNamesInOrder) {
    const IndexedCollation& collation = IndexedCollation::currentCollation();
    std::vector<std::string> names{"Zhou", "zhang", "Zhāng", "Zeta"};
    // With case and accents ignored, "zhang" and "Zhāng" are the same key, so they keep their
    // input order; "Zeta" goes first because e comes before h.
    collation.sortByName(names, [](const std::string& n) { return std::optional<std::string>(n); });
    EXPECT_EQ(names, (std::vector<std::string>{"Zeta", "zhang", "Zhāng", "Zhou"}));
    std::vector<std::string> chinese{"张三", "赵六", "曾七"};
    collation.sortByName(chinese, [](const std::string& n) { return std::optional<std::string>(n); });
    // zeng < zhang < zhao
    EXPECT_EQ(chinese, (std::vector<std::string>{"曾七", "张三", "赵六"}));
}

TEST(IndexedCollationTest, PrefixMatchIgnoresCaseAndDiacriticsCountingUtf16Units) {
    // The match is anchored at the start ("Ozhan" fails) and needs the whole prefix ("Zha" is too
    // short for "zhang"). An empty prefix matches a name.
    const struct {
        std::optional<std::string> name;
        std::string prefix;
        bool matches;
    } cases[] = {
        {"Zhang", "zh", true},  {"zhōu", "zh", true},    {"zhōu", "ZHO", true},
        {"Ozhan", "zh", false}, {"Zha", "zhang", false}, {std::nullopt, "zh", false},
        {"张三", "张", true},   {"Émile", "emi", true},  {"Zhang", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IndexedCollation::hasPrefixIgnoringCaseAndDiacritics(c.name, c.prefix), c.matches)
            << c.name.value_or("<none>") << " / " << c.prefix;
}

} // namespace
