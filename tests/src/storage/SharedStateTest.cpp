/*
 * Checks the state objects that screens share in memory: their starting values, what a reset
 * restores, and the accessors that hand out one instance per process. expectFreshFilter holds the
 * definition of an empty filter and is applied to a new object, to one reset after use and to the
 * shared one. The shared instances outlive a single test, so the test of starting values needs
 * them unaltered when it runs, and the tests after it call resetSharedForTesting to get a new one.
 */
#include "storage/CityObject.h"
#include "storage/LocalFileStorage.h"
#include "storage/MengZhaoObject.h"
#include "storage/SearchWord.h"
#include "storage/SiftObject.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

using namespace lirvo;

namespace {

void expectFreshFilter(const SiftObject& sift) {
    EXPECT_EQ(sift.arrayStar(), core::Value::array({"￥0", "不限"}));
    EXPECT_EQ(sift.stringStar(), "");
    EXPECT_EQ(sift.stringTaype(), "1");
    // Null here, but empty arrays for the lists below: a caller can append to those at once, and a
    // reset has to restore the same difference.
    EXPECT_TRUE(sift.dicShangQuanDiBiao().isNull());
    EXPECT_EQ(sift.stringShangQuanDiBiao(), "");
    EXPECT_TRUE(sift.arrayJiuDianPinPai().isArray());
    EXPECT_TRUE(sift.arrayJiuDianPinPai().empty());
    EXPECT_EQ(sift.stringJiuDianPinPai(), "");
    EXPECT_TRUE(sift.arrayQiTa().isArray());
    EXPECT_TRUE(sift.arrayQiTa().empty());
    EXPECT_EQ(sift.stringQiTa(), "");
    EXPECT_TRUE(sift.full());
    EXPECT_EQ(sift.JiuDianPinPai(), 0);
    EXPECT_FALSE(sift.selectArray0());
    EXPECT_FALSE(sift.selectArray1());
    EXPECT_EQ(sift.ShangQuanDiBiao(), 0);
    // Starts at -1 where its neighbour starts at 0, so a reset that merely zeroed the numbers
    // would fail here.
    EXPECT_EQ(sift.ShangQuanDiBiao1(), -1);
    EXPECT_EQ(sift.boolArray(), SiftObject::SelectionMarks(5, 1));

    const core::Value& request = sift.ruestDic();
    ASSERT_TRUE(request.isDictionary());
    // The vectors are compared in order, so this fixes the order of the keys as well as their
    // names. Group "3" is missing from the loop below because it is an array while the other four
    // are dictionaries.
    EXPECT_EQ(request.keys(), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    for (const char* key : {"0", "1", "2", "4"}) {
        EXPECT_TRUE(request[key].isDictionary()) << key;
        EXPECT_TRUE(request[key].empty()) << key;
    }
    EXPECT_TRUE(request["3"].isArray());
    EXPECT_TRUE(request["3"].empty());
}

} // namespace

TEST(SiftObject, NewObjectHasNoFilter) {
    expectFreshFilter(SiftObject());
}

TEST(SiftObject, ResetPutsEveryCriterionBackWithNewContainers) {
    SiftObject sift;
    // Fill everything the way the filter screen and its pickers do.
    sift.setArrayStar(core::Value::array({"￥150-300", "三星"}));
    sift.setStringStar("￥150-300 三星");
    sift.setStringTaype("2");
    sift.setDicShangQuanDiBiao(core::Value::dictionary({{"id", "12"}}));
    sift.setStringShangQuanDiBiao("东湖");
    core::Value brands = sift.arrayJiuDianPinPai();
    brands.append("7");
    sift.setStringJiuDianPinPai("松鹤");
    core::Value others = sift.arrayQiTa();
    others.append("wifi");
    sift.setStringQiTa("免费WiFi");
    sift.setFull(false);
    core::Value request = sift.ruestDic();
    core::Value priceGroup = request["0"];
    priceGroup.set("String", "2");
    // A copied Value still refers to the same container: this append goes through otherGroup, yet
    // request["3"] shows it after the reset.
    core::Value otherGroup = request["3"];
    otherGroup.append("wifi");
    core::Value switchGroup = request["4"];
    switchGroup.set("Number", false);
    sift.setJiuDianPinPai(1);
    sift.setSelectArray0(SiftObject::SelectionMarks(40, 0));
    // The marks must be set before they are reached through the accessor, as a new filter has
    // none.
    sift.selectArray0()->at(3) = 1;
    sift.setSelectArray1(SiftObject::SelectionMarks(12, 0));
    sift.setShangQuanDiBiao(2);
    sift.setShangQuanDiBiao1(5);
    sift.boolArray()[2] = 0;

    sift.initializationAll();
    expectFreshFilter(sift);

    // A screen still holding the old request keeps what it was handed.
    EXPECT_FALSE(request.isSameObject(sift.ruestDic()));
    // Fails if the reset emptied the old containers in place instead of replacing them: the size
    // would then be 0.
    EXPECT_EQ(request["3"].size(), 1u);
    EXPECT_EQ(brands.size(), 1u);
    EXPECT_EQ(others.size(), 1u);
}

TEST(SearchWord, ResetClearsTheKeywordState) {
    SearchWord word;
    EXPECT_EQ(word.searchOperation(), 0);
    EXPECT_EQ(word.searchOperation1(), 0);
    EXPECT_TRUE(word.searchDic().isNull());

    word.setSearchOperation(1);
    word.setSearchOperation1(1);
    word.setSearchDic(core::Value::dictionary({{"name", "松鹤楼"}, {"id", "88"}}));
    word.initializationAllSearchWord();
    EXPECT_EQ(word.searchOperation(), 0);
    EXPECT_EQ(word.searchOperation1(), 0);
    EXPECT_TRUE(word.searchDic().isNull());
}

TEST(SharedState, FreshObjectsStartAsDocumented) {
    auto hints = MengZhaoObject::sharedMengZhaoObject();
    EXPECT_FALSE(hints->MengZhao0() || hints->MengZhao1() || hints->MengZhao2() || hints->MengZhao3());

    auto city = CityObject::sharedCityObject();
    EXPECT_EQ(city->cityId(), "0101");
    EXPECT_EQ(city->name(), "");
    EXPECT_EQ(city->responesTime(), "");
    EXPECT_TRUE(city->lactionDic().isNull());

    EXPECT_TRUE(LocalFileStorage::sharedLocalFileStorage()->cityList().isNull());
    expectFreshFilter(*SiftObject::sharedSiftObject());
    EXPECT_TRUE(SearchWord::sharedSearchWord()->searchDic().isNull());
}

TEST(SharedState, OneInstanceForTheProcessUntilATestResetsIt) {
    auto city = CityObject::sharedCityObject();
    city->setCityId("0202");
    // Compares the pointers, so an equal copy would not do.
    EXPECT_EQ(CityObject::sharedCityObject(), city);
    EXPECT_EQ(CityObject::sharedCityObject()->cityId(), "0202");

    CityObject::resetSharedForTesting();
    auto fresh = CityObject::sharedCityObject();
    EXPECT_NE(fresh, city);
    EXPECT_EQ(fresh->cityId(), "0101");
    EXPECT_EQ(city->cityId(), "0202") << "an instance a caller holds stays valid";

    auto sift = SiftObject::sharedSiftObject();
    sift->setFull(false);
    SiftObject::resetSharedForTesting();
    EXPECT_TRUE(SiftObject::sharedSiftObject()->full());
}

TEST(SharedState, ConcurrentFirstCallsMakeExactlyOne) {
    // Without this, an earlier test could have made the instance already and no thread would meet
    // a first call.
    SearchWord::resetSharedForTesting();
    constexpr int kThreads = 16;
    // Sized before the threads start, so each writes its own slot without a lock and the vector
    // never reallocates under them.
    std::vector<std::shared_ptr<SearchWord>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&seen, i] { seen[i] = SearchWord::sharedSearchWord(); });
    for (std::thread& thread : threads)
        thread.join();
    // The pointers in seen keep their objects alive, so two instances cannot share an address and
    // be counted as one.
    std::set<SearchWord*> distinct;
    for (const auto& instance : seen)
        distinct.insert(instance.get());
    EXPECT_EQ(distinct.size(), 1u);
}
