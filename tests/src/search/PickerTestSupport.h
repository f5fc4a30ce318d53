/*
 * Shared ground for tests of the screens where a city, a location or a search word is picked.
 * PickerTest sets up the home search screen in a navigation stack with a known city list, and
 * PickerRecorder stands as the delegate of a picker and turns its answers into lines of text. A
 * test pushes a picker, waits with settleScreens or settleRequests, and compares the recorded
 * lines. The history helpers write and read the saved files, the reading done by an outside
 * program so that the file format is checked too.
 */
#pragma once

#include "src/shell/ShellTestSupport.h"

#include "booking/LoggedRequest.h"
#include "core/FileSystem.h"
#include "location/LocationSimulator.h"
#include "search/CityListViewController.h"
#include "search/CityListViewControllerDelegate.h"
#include "search/LactionAndHotelNameDelegate.h"
#include "search/LactionAndHotelNameViewController.h"
#include "search/RootViewController.h"
#include "search/SearchWordDelegate.h"
#include "search/SearchWordViewController.h"
#include "shell/AppNavigationController.h"
#include "shell/MyHomeButton.h"
#include "shell/MyWindow.h"
#include "storage/LocalFileTool.h"
#include "ui/Popup.h"
#include "ui/Screen.h"
#include "uitest/ViewTree.h"

#include <map>
#include <string>
#include <vector>

namespace lirvo::testing {

// Writes down every answer of a picker, one line each.
class PickerRecorder final : public CityListViewControllerDelegate,
                             public LactionAndHotelNameDelegate,
                             public SearchWordDelegate {
public:
    void comeBackHomeView(const std::string& name, const std::string& cityId) override {
        calls.push_back("city " + name + " " + cityId);
    }
    // A choice of 西站 with the key esdid on levels 0 and 1 and an empty third level reads "cell 西站
    // key=esdid 0/1/".
    void cellSelect(const core::Value& dic, std::int32_t level0, std::int32_t level1,
                    const std::string& level2) override {
        calls.push_back("cell " + dic["name"].stringValue() + " key=" + dic["key"].stringValue() + " " +
                        std::to_string(level0) + "/" + std::to_string(level1) + "/" + level2);
    }
    void SearchBack(const core::Value& dic, std::int32_t level0) override {
        calls.push_back("back " + dic["name"].stringValue() + " " + std::to_string(level0));
    }
    void SearchButtonClicked(const core::Value& dic, std::int32_t level0) override {
        calls.push_back("typed " + dic["name"].stringValue() + " " + std::to_string(level0));
    }
    void BackAction(std::int32_t level0, std::int32_t level1, const std::string& level2,
                    const core::Value& record) override {
        // A null record is written as "none", so leaving without a choice can be told from leaving
        // with one: "left 0/0/ none". With an empty level2 the slash is followed directly by the
        // blank.
        calls.push_back("left " + std::to_string(level0) + "/" + std::to_string(level1) + "/" + level2 + " " +
                        (record.isNull() ? std::string("none") : record["name"].stringValue()));
    }
    void SearchClick(const core::Value& dic, std::int32_t kind) override {
        calls.push_back("word " + dic["name"].stringValue() + " " + std::to_string(kind));
    }

    std::vector<std::string> calls;
};

// The fields by name, without their order; of a name sent twice the last value stays.
inline std::map<std::string, std::string> queryOf(const booking::LoggedRequest& request) {
    std::map<std::string, std::string> fields;
    for (const auto& field : request.query.items())
        fields[field.name] = field.value;
    return fields;
}

// The stand-in's cities, as the city list file holds them.
inline core::Value standInCities() {
    struct City {
        const char* id;
        const char* name;
        const char* pinyin;
        const char* abbreviation;
    };
    const City cities[] = {{"0101", "北京", "beijing", "bj"}, {"0201", "云溪", "yunxi", "yx"},
                           {"0301", "霁川", "jichuan", "jc"}, {"0401", "澜屿", "lanyu", "ly"},
                           {"0501", "墨林", "molin", "ml"},   {"0601", "星垣", "xingyuan", "xy"},
                           {"0701", "雁回", "yanhui", "yh"},  {"0801", "枕流", "zhenliu", "zl"}};
    core::Value list = core::Value::array();
    for (const City& c : cities) {
        // The index letter is the first pinyin letter in upper case, "beijing" giving "B". The
        // arithmetic needs a lower-case a to z at the start.
        const char letter[2] = {static_cast<char>(c.pinyin[0] - 'a' + 'A'), 0};
        list.append(core::Value::dictionary({{"cname", c.name},
                                             {"ecityid", c.id},
                                             {"abcd", letter},
                                             {"pinyin", c.pinyin},
                                             {"suoxie", c.abbreviation}}));
    }
    return list;
}

// The home search screen in its stack on a 4-inch phone on system 7.0 at
// 2013-05-01 09:00 in Asia/Shanghai, the stand-in's cities loaded, no
// position known.
class PickerTest : public ShellTest {
protected:
    void SetUp() override {
        // Order matters: the base class comes first, and the city list, the empty position and the
        // screen registrations must be in place before the root screen is created, because it
        // starts working with them at once. The last call lets the requests it sends by itself
        // finish.
        ShellTest::SetUp();
        core::dates::setTimeZone("Asia/Shanghai");
        location::LocationSimulator::shared().reset();
        MengZhaoObject::sharedMengZhaoObject()->setMengZhao0(true);
        LocalFileStorage::sharedLocalFileStorage()->setCityList(standInCities());
        ScreenFactory::resetForTesting();
        RootViewController::registerScreen();
        registerPickers();
        window = std::make_shared<MyWindow>(ui::Screen::mainScreen().bounds());
        window->makeKeyAndVisible();
        root = RootViewController::create();
        stack = std::make_shared<AppNavigationController>(root);
        stack->setNavigationBarHidden(true);
        window->addSubview(stack->view());
        settleRequests();
    }
    void TearDown() override {
        // Work still under way is finished while the window and the screens exist; pop-ups and the
        // position are cleared afterwards so the next test starts without them.
        settleApp();
        ui::Popup::resetForTesting();
        location::LocationSimulator::shared().reset();
        ShellTest::TearDown();
    }

    static void registerPickers() {
        CityListViewController::registerScreen();
        LactionAndHotelNameViewController::registerScreen();
        SearchWordViewController::registerScreen();
    }

    // Lets requests finish, past the service's hold while another is read.
    void settleRequests() {
        // The first settle gets the requests going, the step of 4 seconds passes the hold, and the
        // second settle handles what the hold had kept back.
        settleApp();
        ui::test::advance(4);
        settleApp();
    }

    // Lets pushes and the back buttons' slides end.
    void settleScreens() {
        settleApp();
        ui::test::advance(1);
        settleApp();
    }

    template <class T> std::shared_ptr<T> top() {
        // Null when the top screen is of another type, so callers can assert on the kind of screen
        // and use it in one go.
        return std::dynamic_pointer_cast<T>(stack->topViewController());
    }

    // A history file as python's plistlib reads it: "name#id" per entry (no
    // "#" for an empty id), comma-separated, newest first.
    static std::string historyOf(const std::string& file, const std::string& nameKey = "name",
                                 const std::string& idKey = "id") {
        // The script prints the entries in the order of the file. An empty history gives an empty
        // string, while a file that is not there, is no property list or has an entry without the
        // name key makes python fail and gives "unreadable". The two keys go to the shell
        // unquoted, so they must be plain words.
        const std::string path = core::FileSystem::documentsDirectory() + "/" + file + ".sav";
        int status = -1;
        std::string out = support::runCommand(
            "python3 -c 'import plistlib,sys; n,i=sys.argv[2],sys.argv[3]; print(\",\".join(e[n] + (\"#\" + "
            "e[i] if e.get(i) else \"\") for e in plistlib.load(open(sys.argv[1],\"rb\"))))' '" +
                path + "' " + nameKey + " " + idKey,
            &status);
        return status == 0 ? out.substr(0, out.find_last_not_of('\n') + 1) : "unreadable";
    }

    // Writes a history: entries "name#id" (no "#": a typed keyword).
    static void writeHistory(const std::string& file, const std::vector<std::string>& entries) {
        core::Value list = core::Value::array();
        for (const std::string& entry : entries) {
            // "西站#12" gives the name 西站 and the id 12. Without "#" find returns npos, the whole
            // entry becomes the name and the id stays empty. Entries are stored as given, so the
            // newest has to come first.
            const auto hash = entry.find('#');
            const std::string name = entry.substr(0, hash);
            const std::string id = hash == std::string::npos ? std::string() : entry.substr(hash + 1);
            list.append(core::Value::dictionary({{"name", name}, {"id", id}, {"key", ""}}));
        }
        LocalFileTool::saveMutableArrayToFile(list, file, "sav");
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RootViewController> root;
    std::shared_ptr<AppNavigationController> stack;
    std::shared_ptr<PickerRecorder> recorder{std::make_shared<PickerRecorder>()};
};

} // namespace lirvo::testing
