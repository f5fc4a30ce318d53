/*
 * Builds the hotel-list text by string concatenation, with a fixed-seed generator supplying the
 * variable parts. hotelListDocument appends hotels until the list nears the requested size, then
 * wraps it in the paging fields, which need the final count. One generator runs through all
 * hotels, so adding, dropping or reordering a draw changes the text after it and with it what the
 * benchmarks measure.
 */
#include "HotelListDocument.h"

#include "FixedRandom.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// hotel() draws from these five lists with their lengths written out as 10, 8, 6, 8 and 5, so a
// longer or shorter list needs its below() calls changed too.
const char* const kBrands[] = {"栖云快捷酒店", "澜庭酒店",       "青禾之舍", "小憩连锁酒店", "霁月云庭酒店",
                               "翠岚山大酒店", "望舒云台大酒店", "拾光酒店", "青柚晶舍酒店", "鹿鸣酒店"};
const char* const kAreas[] = {"人民广场", "外滩",     "陆家嘴",   "徐家汇",
                              "静安寺",   "虹桥机场", "南京西路", "五角场"};
const char* const kRoads[] = {"中山东一路", "南京东路", "淮海中路", "西藏中路", "延安西路", "世纪大道"};
const char* const kTags[] = {"商务", "豪华", "经济", "亲子", "近地铁", "免费停车", "含早餐", "江景"};
const char* const kRooms[] = {"标准大床房", "高级双床房", "豪华江景房", "行政套房", "家庭房"};

// Adds quotes only; the text must already be escaped for JSON.
std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The fraction is zero-padded to keep its place value: decimal(31, 4207, 6) gives 31.004207, not
// 31.4207. It must have no more than `digits` digits.
std::string decimal(std::uint32_t whole, std::uint32_t fraction, int digits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%u.%0*u", whole, digits, fraction);
    return buffer;
}

std::string hotel(FixedRandom& random, int index) {
    std::string h = "{";
    h += "\"hotelid\":" + quoted(std::to_string(40101000 + index));
    h +=
        ",\"name\":" + quoted(std::string(kBrands[random.below(10)]) + "(" + kAreas[random.below(8)] + "店)");
    h += ",\"address\":" + quoted(std::string("上海市") + kRoads[random.below(6)] +
                                  std::to_string(random.below(900) + 1) + "号");
    h += ",\"picture\":" + quoted("/pic/hotel/" + std::to_string(index) + "/main_320x240.jpg");
    h += ",\"lat\":" + decimal(31, random.below(1000000), 6);
    h += ",\"lng\":" + decimal(121, random.below(1000000), 6);
    h += ",\"baidu_lat\":" + decimal(31, random.below(1000000), 6);
    h += ",\"baidu_lng\":" + decimal(121, random.below(1000000), 6);
    h += ",\"price\":" + std::to_string(150 + random.below(3000));
    h += ",\"star\":" + std::to_string(1 + random.below(5));
    h += ",\"score\":" + decimal(3 + random.below(2), random.below(10), 1);
    h += ",\"comments\":" + std::to_string(random.below(20000));
    h += ",\"distance\":" + std::to_string(random.below(50000));
    h += ",\"bonus\":" + (random.below(3) == 0 ? std::string("null") : std::to_string(random.below(200)));
    h += ",\"isfull\":" + std::string(random.below(4) == 0 ? "true" : "false");
    h += ",\"tags\":[";
    // n is drawn once, in the loop's initializer, giving one to four tags; the same tag can come
    // up twice.
    for (std::uint32_t t = 0, n = 1 + random.below(4); t < n; ++t)
        h += (t ? "," : "") + quoted(kTags[random.below(8)]);
    h += "],\"facilities\":{\"wifi\":" + std::string(random.below(2) ? "true" : "false") +
         ",\"parking\":" + (random.below(2) ? "true" : "false") +
         ",\"breakfast\":" + (random.below(2) ? "true" : "false") + "}";
    // The doubled backslashes leave \n and \" in the document as JSON escapes, so a reader has to
    // decode them.
    h += ",\"intro\":" + quoted("酒店位于" + std::string(kAreas[random.below(8)]) +
                                "商圈，交通便利，步行可达地铁站。\\n客房宽敞明亮，配有\\\"智能\\\"设施。");
    h += ",\"rooms\":[";
    for (std::uint32_t r = 0, n = 1 + random.below(4); r < n; ++r) {
        h += r ? "," : "";
        h += "{\"roomid\":" + std::to_string(random.below(100000)) +
             ",\"name\":" + quoted(kRooms[random.below(5)]) +
             ",\"price\":" + std::to_string(150 + random.below(3000)) +
             ",\"breakfast\":" + std::to_string(random.below(3)) +
             ",\"garantee\":" + (random.below(2) ? "true" : "false") +
             ",\"plans\":[{\"planid\":" + std::to_string(random.below(1000)) +
             ",\"rate\":" + decimal(random.below(2000), random.below(100), 2) +
             ",\"desc\":" + quoted("提前三天取消免费") + "}]}";
    }
    h += "]}";
    return h;
}

} // namespace

std::string hotelListDocument(std::size_t bytes) {
    FixedRandom random(20130101u);
    std::string hotels;
    int count = 0;
    // The 200 bytes are set aside for the wrapper. The test comes before each hotel, so the last
    // one can carry the text past `bytes`; at 200 or fewer the list stays empty.
    while (hotels.size() + 200 < bytes) {
        hotels += count ? "," : "";
        hotels += hotel(random, count);
        ++count;
    }
    return "{\"isok\":1,\"msg\":\"\",\"result\":{\"page\":1,\"pagesize\":" + std::to_string(count) +
           ",\"total\":" + std::to_string(count * 37) + ",\"city\":\"上海\",\"hotels\":[" + hotels + "]}}";
}
