#!/usr/bin/env python3
"""Writes the booking stand-in's data files (JSON) into this folder.

Everything here is invented: the cities, hotels, chains, people, phone and card
numbers only look plausible. The output is deterministic (fixed seed), so running
the script again gives byte-identical files; commit them after a change.

How the numbers were chosen, so that none belongs to anybody:
- Mobiles (members, guests) start with 100, a range no operator gives out; the
  booking forms' own rule wants 13, 15 or 18 first, so a number that must pass it
  is a fixed line behind the all-zero area code instead (000012345678: digits only,
  a 0 first, 11 or 12 digits), never a whole mobile of a real range nor a city's line.
- Fixed lines (hotels, places nearby, the phone's contacts) sit behind the all-zero
  area code (0000-xxxxxxxx, (000) xxxx-xxxx), which no city has; the service
  hotline is the app's all-zero 400-000-0000.
- Cards start with 0, a digit no card scheme issues under: the accepted one,
  0900000000000019, passes the check digit (and ends in 0019, as the saved card
  of the card member does); the refused one, 0900000000000018, is the same number
  failing only on its check digit.

Picture addresses are relative paths on the image host ("/interface/hotelpic.php");
the stand-in draws a picture for any id it is asked for. "{server}" inside a text
is replaced by the stand-in's own base address when it answers.
"""

import argparse
import hashlib
import json
import math
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = HERE
rng = random.Random(20130501)

# City id, name, pinyin, abbreviation, centre (first datum), hotel count.
CITIES = [
    ("0101", "北京", "beijing", "bj", 39.9042, 116.4074, 64),
    ("0201", "云溪", "yunxi", "yx", 30.2741, 120.1552, 14),
    ("0301", "霁川", "jichuan", "jc", 32.0603, 118.7969, 12),
    ("0401", "澜屿", "lanyu", "ly", 24.4798, 118.0894, 10),
    ("0501", "墨林", "molin", "ml", 34.3416, 108.9398, 9),
    ("0601", "星垣", "xingyuan", "xy", 30.5728, 104.0668, 11),
    ("0701", "雁回", "yanhui", "yh", 36.0671, 120.3826, 8),
    ("0801", "枕流", "zhenliu", "zl", 22.5431, 114.0579, 9),
]

WORDS = [
    ("望舒", "wangshu"), ("揽月", "lanyue"), ("听澜", "tinglan"), ("拾光", "shiguang"),
    ("鹿鸣", "luming"), ("竹溪", "zhuxi"), ("凌波", "lingbo"), ("云岫", "yunxiu"),
    ("青萝", "qingluo"), ("松涛", "songtao"), ("晴川", "qingchuan"), ("归帆", "guifan"),
    ("暮雪", "muxue"), ("清晏", "qingyan"), ("长汀", "changting"), ("疏桐", "shutong"),
]

CHAIN_CATEGORIES = [("1", "经济连锁"), ("2", "中端连锁"), ("3", "高端品牌")]
CHAINS = [
    ("21", "栖云快捷", "qiyunkuaijie", "1"),
    ("22", "如归连锁", "ruguiliansuo", "1"),
    ("23", "小憩之家", "xiaoqizhijia", "1"),
    ("24", "驿路快捷", "yilukuaijie", "1"),
    ("25", "青禾精选", "qinghejingxuan", "2"),
    ("26", "锦程商务", "jinchengshangwu", "2"),
    ("27", "澜庭酒店", "lantingjiudian", "2"),
    ("28", "曦湾度假", "xiwandujia", "3"),
    ("29", "翠岚大酒店", "cuilandajiudian", "3"),
    ("30", "霁月酒店", "jiyuejiudian", "3"),
]

# The stay photos' categories: the code an upload sends ("sid") and its label.
PHOTO_CATEGORIES = [("183", "酒店外观"), ("187", "酒店大堂"), ("221", "客房全景"), ("223", "舒服的床"),
                    ("225", "卫生间全景"), ("238", "附近街景"), ("181", "附近美食"), ("190", "早餐美食"),
                    ("275", "酒店其他")]
PHOTO_CODES = [code for code, _ in PHOTO_CATEGORIES]

STARS = [("2", "经济型"), ("3", "舒适型"), ("4", "高档型"), ("5", "豪华型")]
SERVICES = ["免费停车场", "无线上网", "接机服务", "行李寄存", "24小时热水", "叫醒服务", "餐厅", "会议室",
            "健身房", "洗衣服务", "商务中心", "外币兑换"]
AROUND_KINDS = {
    "餐饮": ["小馆", "面馆", "茶餐厅", "火锅", "食府", "烧烤"],
    "娱乐": ["影城", "KTV", "剧场", "书店", "游乐场"],
    "景点": ["公园", "古街", "博物馆", "观景台", "湖畔"],
    "购物": ["商场", "百货", "超市", "步行街", "集市"],
    "取款机": ["银行自助点", "ATM", "便民取款点"],
}
BANKS = ["ICBC", "CCB", "CMB", "ABC", "BCOM", "CIB", "CEB", "SPDB"]
COMMENT_LINES = [
    "房间干净整洁，床很舒服。", "前台服务热情，办理入住很快。", "位置方便，出门就是地铁站。",
    "早餐品种不多，但味道还可以。", "隔音一般，晚上能听到走廊的声音。", "性价比很高，下次还会再来。",
    "装修有点旧了，不过设施都能用。", "卫生间稍微小了一点。", "周边吃饭很方便。",
    "停车位不太好找，建议早点到。", "窗外风景很好，推荐高楼层。", "网速很快，适合出差办公。",
]
NICKS = ["旅行的猫", "青衫客", "晚风", "背包少年", "阿青", "小林同学", "不二", "云游者", "橘子汽水",
         "礁石边的鸟", "路人甲", "行者无疆", "山那边", "半夏", "晴天", "老周", "Momo", "一只鹿"]
GUEST_NAMES = ["李明", "王芳", "张伟", "刘洋", "陈静", "杨帆", "赵磊", "黄蕾", "周婷", "吴昊"]


def coord(value):
    return "%.6f" % value


def second_datum(lat, lng):
    """The map datum of the second coordinate pair: a fixed small shift, as the
    service's second map provider uses."""
    return lat + 0.0060, lng + 0.0065


def pic(kind_id, size):
    return "/interface/hotelpic.php?id=%s&s=%d" % (kind_id, size)


def letter(pinyin):
    return pinyin[0].upper()


def abbreviation(pinyins):
    return "".join(p[0] for p in pinyins)


def distance_m(lat1, lng1, lat2, lng2):
    r = 6371000.0
    p1, p2 = math.radians(lat1), math.radians(lat2)
    dp = p2 - p1
    dl = math.radians(lng2 - lng1)
    a = math.sin(dp / 2) ** 2 + math.cos(p1) * math.cos(p2) * math.sin(dl / 2) ** 2
    return 2 * r * math.asin(math.sqrt(a))


def offset(lat, lng, max_km):
    d = rng.uniform(0.2, max_km) / 111.0
    angle = rng.uniform(0, 2 * math.pi)
    return lat + d * math.sin(angle), lng + d * math.cos(angle) / math.cos(math.radians(lat))


next_area_id = [100]


def area_id():
    next_area_id[0] += 1
    return str(next_area_id[0])


def make_areas():
    areas = {}
    for cid, cname, cpinyin, _, lat, lng, _ in CITIES:
        words = rng.sample(WORDS, 12)
        entry = {"shangyequ": [], "xingzhengqu": [], "jingdianzhoubian": [], "huochejichang": [], "subway": []}
        for w, p in words[0:5]:
            a_lat, a_lng = offset(lat, lng, 4.0)
            entry["shangyequ"].append({"id": area_id(), "name": w + "商圈", "pinyin": p + "shangquan",
                                       "abcd": letter(p), "suoxie": p[0] + "sq",
                                       "lat": coord(a_lat), "lng": coord(a_lng)})
        for w, p in words[5:9]:
            a_lat, a_lng = offset(lat, lng, 5.0)
            entry["xingzhengqu"].append({"id": area_id(), "name": w + "区", "pinyin": p + "qu",
                                         "abcd": letter(p), "suoxie": p[0] + "q",
                                         "lat": coord(a_lat), "lng": coord(a_lng)})
        for (w, p), kind in zip(words[9:12], ["公园", "古街", "博物馆"]):
            a_lat, a_lng = offset(lat, lng, 3.5)
            entry["jingdianzhoubian"].append({"id": area_id(), "name": w + kind, "pinyin": p,
                                              "abcd": letter(p), "suoxie": p[0],
                                              "lat": coord(a_lat), "lng": coord(a_lng)})
        for suffix, sp, km in [("火车站", "huochezhan", 3.0), ("东站", "dongzhan", 6.0), ("机场", "jichang", 18.0)]:
            a_lat, a_lng = offset(lat, lng, km)
            entry["huochejichang"].append({"id": area_id(), "name": cname + suffix, "pinyin": cpinyin + sp,
                                           "abcd": letter(cpinyin), "suoxie": cpinyin[0] + sp[0],
                                           "lat": coord(a_lat), "lng": coord(a_lng)})
        for line in (1, 2):
            stations = []
            for n, (w, p) in enumerate(rng.sample(WORDS, 6)):
                stations.append({"id": "%s%02d%02d" % (cid, line, n + 1), "title": w + "站", "paixu": str(n + 1)})
            entry["subway"].append({"lineid": "%s%02d" % (cid, line), "title": "%d号线" % line,
                                    "paixu": str(line), "stations": stations})
        areas[cid] = entry
    return areas


# Landmarks with long names, for the lists that shorten them (16 characters and
# 15). Added to the written file only, after everything else was drawn, so no
# other data moves.
LONG_NAMED_LANDMARKS = {
    "0201": [("9001", "云溪湿地国家森林公园东门游客中心", "yunxishidigongyuandongmen", "ysgd"),
             ("9002", "云溪湿地国家森林公园西门游客站", "yunxishidigongyuanximen", "ysgx")],
}


def with_long_names(areas):
    out = json.loads(json.dumps(areas))
    for cid, entries in LONG_NAMED_LANDMARKS.items():
        centre = next(c for c in CITIES if c[0] == cid)
        for area_id_, name, pinyin, suoxie in entries:
            out[cid]["jingdianzhoubian"].append({"id": area_id_, "name": name, "pinyin": pinyin,
                                                 "abcd": letter(pinyin), "suoxie": suoxie,
                                                 "lat": coord(centre[4] + 0.01), "lng": coord(centre[5] + 0.01)})
    return out


def nightly_plan_price(base):
    return int(round(base / 2.0)) * 2


def make_rooms(hotel_id, star, base_price, full_hotel, guarantee_hotel, currency):
    kinds = [("标准间", "双床", "22"), ("大床房", "大床", "25"), ("商务间", "大床", "30"),
             ("豪华套房", "大床", "48"), ("家庭房", "双床+单床", "36")]
    count = rng.randint(2, 4)
    rooms = []
    for i, (title, bed, area) in enumerate(kinds[:count]):
        rid = "%s%02d" % (hotel_id, i + 1)
        room_base = base_price + i * rng.choice([30, 40, 60, 80])
        amount = 0 if full_hotel or (i == count - 1 and rng.random() < 0.35) else rng.randint(1, 8)
        plans = []
        plan_defs = [("标准价", 0, False), ("含早价", 30, True)]
        if i == 0 and guarantee_hotel:
            plan_defs.append(("特惠担保价", -20, True))
        for j, (pname, delta, maybe_guarantee) in enumerate(plan_defs):
            price = nightly_plan_price(room_base + delta)
            guarantee = maybe_guarantee and guarantee_hotel
            always = guarantee and pname == "特惠担保价"
            arrivals = [
                {"garantee": "0", "key": "18:00前", "value": "18:00", "money_rule": "1"},
                {"garantee": "1" if guarantee else "0", "key": "20:00前", "value": "20:00", "money_rule": "1"},
                {"garantee": "1" if guarantee else "0", "key": "23:59前", "value": "23:59", "money_rule": "2"},
            ]
            if always:
                for option in arrivals:
                    option["garantee"] = "1"
            plans.append({
                "planid": "%s%d" % (rid, j + 1),
                "planname": pname,
                "price": price,
                "weekendDelta": rng.choice([0, 20, 40]),
                "priceCode": currency,
                "iscard": "1" if always else "0",
                "romms": "3" if guarantee and not always else "0",
                "carddesc": "该房型需信用卡担保，如未入住将扣除首晚房费。" if guarantee else "",
                "jiangjin": str(rng.choice([5, 10, 15, 20])),
                "description": {
                    "GaranteeRule": "担保规则：超过最晚到店时间或预订3间及以上需信用卡担保。" if guarantee else "无需担保。",
                    "AddValues": "含双早" if "早" in pname else "不含早",
                },
                "menshi": str(int(price * 1.6)),
                "full": amount == 0,
                "arrivals": arrivals,
            })
        rooms.append({
            "rid": rid, "title": title, "adsl": rng.choice(["免费宽带", "免费WiFi", "收费宽带"]),
            "bed": bed, "area": area, "floor": "%d-%d" % (rng.randint(2, 5), rng.randint(6, 20)),
            "notes": rng.choice(["无窗", "有窗", "部分有窗", "可加床"]), "amount": amount,
            "img": ["r%s_%d" % (rid, k + 1) for k in range(rng.randint(1, 2))], "plans": plans,
        })
    return rooms


def make_hotels(areas):
    hotels = []
    next_id = 1001
    for cid, cname, cpinyin, _, lat, lng, count in CITIES:
        area = areas[cid]
        for n in range(count):
            hid = str(next_id)
            next_id += 1
            district = rng.choice(area["shangyequ"])
            admin = rng.choice(area["xingzhengqu"])
            chain = rng.choice(CHAINS + [None, None, None])
            word, wpinyin = rng.choice(WORDS)
            if chain is not None:
                name = "%s(%s%s店)" % (chain[1], cname, district["name"].replace("商圈", ""))
                short = "%s%s店" % (chain[1], district["name"].replace("商圈", ""))
                star = {"1": rng.choice(STARS[:2]), "2": rng.choice(STARS[1:3]), "3": rng.choice(STARS[2:])}[chain[3]]
            else:
                name = "%s%s%s" % (cname, word, rng.choice(["宾馆", "酒店", "客栈", "大酒店"]))
                short = "%s%s" % (word, rng.choice(["宾馆", "酒店"]))
                star = rng.choice(STARS)
            h_lat, h_lng = offset(float(district["lat"]), float(district["lng"]), 1.2)
            b_lat, b_lng = second_datum(h_lat, h_lng)
            base = {"2": 128, "3": 228, "4": 388, "5": 688}[star[0]] + rng.randint(0, 20) * 10
            full_hotel = n % 9 == 7
            guarantee_hotel = n % 3 == 0
            currency = "HKD" if (cid == "0801" and n == 0) else "RMB"
            rooms = make_rooms(hid, star[0], base, full_hotel, guarantee_hotel, currency)
            min_price = min(p["price"] for r in rooms for p in r["plans"])
            landmarks = [lm["id"] for lm in area["jingdianzhoubian"] + area["huochejichang"]
                         if distance_m(h_lat, h_lng, float(lm["lat"]), float(lm["lng"])) < 5000]
            services = rng.sample(SERVICES, rng.randint(4, 8))
            wifi = "1" if "无线上网" in services else "0"
            carpark = "1" if "免费停车场" in services else "0"
            opened = rng.randint(2003, 2013)
            hotels.append({
                "id": hid, "hotelname": name, "shortname": short,
                "address": "%s市%s%s路%d号" % (cname, admin["name"], rng.choice(WORDS)[0], rng.randint(1, 399)),
                "telephone": "0000-%08d" % rng.randint(0, 99999999),
                "ecityid": cid, "cityname": cname,
                "esdid": district["id"], "esdname": district["name"],
                "eareaid": admin["id"], "eareaname": admin["name"],
                "mapbarid": landmarks,
                "lsid": chain[0] if chain else "",
                "rank": star[0], "xingji": star[1],
                "min_jiage": str(min_price),
                "lat": coord(h_lat), "lng": coord(h_lng),
                "baidu_lat": coord(b_lat), "baidu_lng": coord(b_lng),
                "wifi": wifi, "carpark": carpark,
                "breakfast": "1" if any("早" in p["planname"] for r in rooms for p in r["plans"]) else "0",
                "decoration": "1" if opened >= 2011 else "0",
                "fanxian": str(rng.choice([0, 10, 20, 30, 50])),
                "isfull": "0" if full_hotel else "1",
                "zhuangxiu": "%d年开业，%d年装修" % (opened, min(2013, opened + rng.randint(0, 4))),
                "picture": pic("h%s" % hid, 500), "pic153": pic("h%s" % hid, 153),
                "pictures": [{"title": t, "id": "h%s_%d" % (hid, k + 1)}
                             for k, t in enumerate(rng.sample(["外观", "大堂", "客房", "餐厅", "前台", "会议室", "卫生间"],
                                                              rng.randint(3, 6)))],
                "services": services,
                "content": "%s位于%s%s，交通便利，周边餐饮购物齐全。酒店%d年开业，共有客房%d间，"
                           "为商务及休闲旅客提供舒适的住宿环境。" % (name, cname, district["name"], opened,
                                                        rng.randint(40, 300)),
                "traffics": make_traffics(area, h_lat, h_lng),
                "rooms": rooms,
            })
    return hotels


def name_branches_apart(hotels):
    """A brand's second or third hotel in one business district is named after its
    own road instead ("曦湾度假(北京凌波路店)"), so that no two hotels share a name.
    Draws nothing: every other field stays as drawn."""
    used = set()
    for hotel in hotels:
        name = hotel["hotelname"]
        if name in used:
            brand = name[:name.index("(")]
            street = hotel["address"][len(hotel["cityname"]) + 1 + len(hotel["eareaname"]):]
            road = street[:street.index("路") + 1]
            renamed = "%s(%s%s店)" % (brand, hotel["cityname"], road)
            hotel["hotelname"] = renamed
            hotel["shortname"] = "%s%s店" % (brand, road)
            hotel["content"] = hotel["content"].replace(name, renamed, 1)
            name = renamed
        assert name not in used, name
        used.add(name)


def make_traffics(area, lat, lng):
    result = []
    for place in area["huochejichang"]:
        km = distance_m(lat, lng, float(place["lat"]), float(place["lng"])) / 1000.0
        result.append({"distance_km": "%.1f" % km, "time_minute": str(int(km * 2.2) + 5),
                       "dayPrice_yuan": str(int(10 + km * 2.4)), "traffic_name": place["name"]})
    return result


def make_comments(hotels):
    comments = {}
    for index, hotel in enumerate(hotels):
        # A few hotels have many comments so that the comment list pages.
        count = 23 if index % 10 == 0 else rng.randint(0, 6)
        items = []
        for k in range(count):
            scores = [rng.randint(6, 10) for _ in range(4)]
            total = sum(scores) / 4.0
            pics = []
            if rng.random() < 0.3:
                pics = [{"title": rng.choice(["客房", "卫生间", "窗外", "早餐"]), "id": "c%s_%d_%d" % (hotel["id"], k, p)}
                        for p in range(rng.randint(1, 3))]
            items.append({
                "userid": str(6000 + rng.randint(0, 999)),
                "username": rng.choice(NICKS),
                "zongfen": "%.1f" % total,
                "fuwu": str(scores[0]), "sheshi": str(scores[1]), "weisheng": str(scores[2]), "huanjing": str(scores[3]),
                "time": "2013-%02d-%02d %02d:%02d:00" % (rng.randint(1, 4), rng.randint(1, 28), rng.randint(8, 22),
                                                       rng.randint(0, 59)),
                "content": "".join(rng.sample(COMMENT_LINES, rng.randint(1, 3))),
                "pic": pics,
            })
        items.sort(key=lambda c: c["time"], reverse=True)
        comments[hotel["id"]] = items
        if items:
            def avg(key):
                return "%.1f" % (sum(float(c[key]) for c in items) / len(items))
            hotel["scores"] = {"zongfen": avg("zongfen"), "fuwu": avg("fuwu"), "sheshi": avg("sheshi"),
                               "weisheng": avg("weisheng"), "huanjing": avg("huanjing")}
        else:
            hotel["scores"] = {"zongfen": "0", "fuwu": "0", "sheshi": "0", "weisheng": "0", "huanjing": "0"}
        hotel["comment_scores"] = hotel["scores"]["zongfen"]
        hotel["comment_count"] = str(len(items))
    return comments


def make_around():
    around = {}
    for cid, cname, _, _, lat, lng, _ in CITIES:
        places = []
        for kind, names in AROUND_KINDS.items():
            for k in range(14):
                p_lat, p_lng = offset(lat, lng, 5.0)
                word = rng.choice(WORDS)[0]
                tel = "" if rng.random() < 0.3 else "0000-%08d" % rng.randint(0, 99999999)
                places.append({"name": word + rng.choice(names), "category": kind,
                               "lat": coord(p_lat), "lng": coord(p_lng), "telephone": tel})
        around[cid] = places
    return around


def add_booking_cases(hotels):
    """Two plans of the first hotel's second room (it has rooms to spare) that the booking form must
    cope with: one that asks
    for a guarantee from 2 rooms on, with arrival options of both money rules and a cash-back of 15,
    and one without arrival options or nightly prices ("nightly" false: the reply's "date" is empty)."""
    room = hotels[0]["rooms"][1]
    price = room["plans"][0]["price"]
    late = [
        {"garantee": "0", "key": "18:00前", "value": "18:00", "money_rule": "1"},
        {"garantee": "1", "key": "20:00前", "value": "20:00", "money_rule": "1"},
        {"garantee": "1", "key": "23:59前", "value": "23:59", "money_rule": "2"},
    ]
    room["plans"].append({
        "planid": room["rid"] + "8", "planname": "多间担保价", "price": price + 10, "weekendDelta": 0,
        "priceCode": "RMB", "iscard": "0", "romms": "2",
        "carddesc": "预订2间及以上或晚于18:00到店需信用卡担保。", "jiangjin": "15",
        "description": {"GaranteeRule": "担保规则：预订2间及以上或晚于18:00到店需信用卡担保。", "AddValues": "不含早"},
        "menshi": str(int((price + 10) * 1.6)), "full": False, "arrivals": late,
    })
    room["plans"].append({
        "planid": room["rid"] + "9", "planname": "钟点房", "price": price, "weekendDelta": 0,
        "priceCode": "RMB", "iscard": "0", "romms": "0", "carddesc": "", "jiangjin": "0",
        "description": {"AddValues": "不含早"},
        "menshi": str(int(price * 1.6)), "full": False, "arrivals": [], "nightly": False,
    })


LONG_CHAIN = ("31", "栖云快捷北京火车站旗舰店", "qiyunkuaijiebeijinghuochezhanqijiandian", "1")
LONG_CHAIN_HOTEL = "1054"


def add_filter_cases(hotels, chains):
    """A brand whose name is long enough to be shortened in the brand picker (12 characters), in the
    first category: one independent hotel of the first city joins it, so that the city's first
    category lists one brand more than the other cities' do."""
    cid, name, pinyin, category = LONG_CHAIN
    chains["chains"].append({"id": cid, "name": name, "category": category, "pinyin": pinyin,
                             "abcd": letter(pinyin), "suoxie": abbreviation([pinyin])})
    hotel = next(h for h in hotels if h["id"] == LONG_CHAIN_HOTEL)
    assert hotel["lsid"] == ""
    hotel["lsid"] = cid


def plan_total(plan, nights):
    return plan["price"] * nights


def make_users(hotels):
    users = []
    hotel_by_id = {h["id"]: h for h in hotels}
    bookable = [h for h in hotels if h["isfull"] == "1"]
    next_order = [13030100001]
    for u in range(4):
        userid = str(5001 + u)
        mobile = "100123456%02d" % (u + 1)
        user = {
            "userid": userid, "mobile": mobile, "username": mobile,
            "password": "lirvo%04d" % (1234 + u),
            "nickname": NICKS[u], "money": str([120, 0, 35, 800][u]),
            "guests": [{"id": str(300 + u * 10 + g), "name": GUEST_NAMES[(u * 3 + g) % len(GUEST_NAMES)],
                        "phone": "100987654%02d" % (u * 10 + g)} for g in range(2 if u != 1 else 0)],
            "cards": [{"bank": BANKS[(u + c) % len(BANKS)], "last_four": "%04d" % rng.randint(0, 9999)}
                      for c in range([2, 0, 1, 0][u])],
            "orders": [],
        }
        # Past stays (checked out), a cancelled one and upcoming ones, newest first later.
        order_count = [14, 0, 3, 1][u]
        for k in range(order_count):
            hotel = bookable[(u * 7 + k * 5) % len(bookable)]
            room = hotel["rooms"][0]
            plan = room["plans"][0]
            month, day = 1 + k % 4, 1 + (k * 3) % 25
            nights = 1 + k % 3
            status = 7 if k % 4 != 3 else 4
            if u == 0 and k >= 11:
                status = [1, 2, 3][k - 11]
                month = 6
            orderid = str(next_order[0])
            next_order[0] += 1
            z_price = plan_total(plan, nights)
            order = {
                "orderid": orderid, "userid": userid, "hid": hotel["id"], "rid": room["rid"],
                "pid": plan["planid"], "rooms": "1",
                "tm1": "2013-%02d-%02d" % (month, day), "tm2": "2013-%02d-%02d" % (month, day + nights),
                "guest": GUEST_NAMES[(u + k) % len(GUEST_NAMES)], "mobile": mobile,
                "latetime": "18:00", "iscard": "0", "status": status,
                "z_price": str(z_price), "jiangjin": str(int(plan["jiangjin"]) * nights),
                "formtime": "2013-%02d-%02d 09:%02d:00" % (month, max(1, day - 2), (k * 7) % 60),
                "key": "%032x" % rng.getrandbits(128),
            }
            if status == 7 and k % 2 == 0:
                order["comment"] = {
                    "haoping": rng.choice(["1", "1", "0", "-1"]), "price": str(rng.randint(3, 5)),
                    "facilities": str(rng.randint(3, 5)), "location": str(rng.randint(3, 5)),
                    "health": str(rng.randint(3, 5)), "content": rng.choice(COMMENT_LINES),
                    "time": "2013-%02d-%02d 20:00:00" % (month, min(28, day + nights + 1)),
                    "shenhe": rng.choice(["1", "1", "0", "-1"]), "yuanyin": "",
                    "jiangjin": "10",
                }
                if order["comment"]["shenhe"] == "-1":
                    order["comment"]["yuanyin"] = "点评内容与酒店无关"
            if status == 7 and k % 3 == 0:
                order["photos"] = [{"id": "u%s_%d" % (orderid, p), "type": PHOTO_CODES[rng.randint(1, 5) - 1],
                                    "shenhe": rng.choice(["1", "0", "-1"]), "jiangjin": "2",
                                    "yuanyin": "", "uptime": "2013-%02d-%02d 21:00:00" % (month, min(28, day + 1))}
                                   for p in range(rng.randint(1, 3))]
                for photo in order["photos"]:
                    if photo["shenhe"] == "-1":
                        photo["yuanyin"] = "图片模糊"
            user["orders"].append(order)
        users.append(user)
    assert all(o["hid"] in hotel_by_id for u in users for o in u["orders"])
    return users


def make_extras():
    return {
        "activity": {"name": "春季住店返现活动", "pic": pic("banner_spring", 640),
                     "url": "{server}/topic/spring.php"},
        "apps": [
            {"app_name": "途记", "app_icon": pic("app_tuji", 57), "app_desc": "记录每一段旅程",
             "app_downurl": "{server}/store/tuji"},
            {"app_name": "随行天气", "app_icon": pic("app_tianqi", 57), "app_desc": "出行前看看天气",
             "app_downurl": "{server}/store/tianqi"},
            {"app_name": "票小二", "app_icon": pic("app_piao", 57), "app_desc": "火车票余票提醒",
             "app_downurl": "{server}/store/piao"},
        ],
        "appAppos": {"version": "2.1.1", "company": "Lirvo旅行", "hotline": "4000-000-000",
                     "email": "service@lirvo.example", "website": "{server}/"},
        "activities": [
            {"activity_name": "周末特惠", "activity_url": "{server}/topic/weekend.php",
             "activity_starttime": "2013-04-01", "activity_endtime": "2013-06-30"},
            {"activity_name": "点评送奖金", "activity_url": "{server}/topic/comment.php",
             "activity_starttime": "2013-03-01", "activity_endtime": "2013-12-31"},
        ],
        "version": {"latest": "2.1.1", "down_url": "{server}/store/lirvo", "ismustbe": "0",
                    "msg": "优化了酒店搜索速度，修复了已知问题。"},
        "recommendApps": [
            {"id": "1", "app_name": "途记", "app_desc": "记录每一段旅程", "app_icon": pic("app_tuji", 57),
             "app_downurl": "{server}/store/tuji"},
        ],
    }


def make_chains():
    return {
        "categories": [{"key": k, "name": n} for k, n in CHAIN_CATEGORIES],
        "chains": [{"id": i, "name": n, "category": c, "pinyin": p, "abcd": letter(p), "suoxie": abbreviation([p])}
                   for i, n, p, c in CHAINS],
    }


def make_trains(areas):
    stations = []
    for cid, cname, cpinyin, suoxie, _, _, _ in CITIES:
        stations.append({"StationName": cname, "StationCode": cpinyin[:3].upper(), "StationShortBy": suoxie.upper(),
                         "pinyin": cpinyin, "abcd": letter(cpinyin), "suoxie": suoxie})
    trains = []
    names = ["G101", "G205", "D312", "D3105", "K1187", "T64", "Z28", "G7011"]
    for n, name in enumerate(names):
        route = rng.sample(range(len(CITIES)), rng.randint(3, 5))
        stops = []
        minute = rng.randint(6 * 60, 11 * 60)
        km = 0
        for s, ci in enumerate(route):
            arrive = minute
            minute += rng.randint(3, 8) if 0 < s < len(route) - 1 else 0
            stops.append({"StationNo": str(s + 1), "StationName": CITIES[ci][1],
                          "ArriveTime": "--" if s == 0 else "%02d:%02d" % ((arrive // 60) % 24, arrive % 60),
                          "StartTime": "--" if s == len(route) - 1 else "%02d:%02d" % ((minute // 60) % 24, minute % 60),
                          "Distance": str(km), "Lat": coord(CITIES[ci][4]), "Lng": coord(CITIES[ci][5])})
            leg = rng.randint(150, 600)
            km += leg
            minute += int(leg / (4.0 if name[0] in "GD" else 1.6))
        trains.append({"TrainName": name, "TrainCode": "%d%s" % (n + 24, name), "Type": name[0],
                       "stops": stops,
                       "prices": {"HardSeat": "" if name[0] in "GD" else str(rng.randint(60, 200)),
                                  "SoftSeat": "", "HardSleep": "" if name[0] in "GD" else str(rng.randint(150, 400)),
                                  "SoftSleep": "" if name[0] in "GD" else str(rng.randint(250, 600)),
                                  "SeatA": str(rng.randint(300, 900)) if name[0] in "GD" else "",
                                  "SeatB": str(rng.randint(200, 600)) if name[0] in "GD" else "",
                                  "SeatSuper": "", "GJRW": ""}})
    return {"stations": stations, "trains": trains}


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def write(name, value):
    """One top-level entry per line: small files that still diff well."""
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        if isinstance(value, list):
            f.write("[\n" + ",\n".join(compact(v) for v in value) + "\n]\n")
        else:
            f.write("{\n" + ",\n".join(compact(k) + ":" + compact(v) for k, v in value.items()) + "\n}\n")


SHOWCASE_HOTEL = "1003"


def make_showcase(hotels):
    """One hotel of the first city shows the detail screen's special cases: two rooms
    with three plans, the second room full; the first room's floor is "&nbsp;" and it
    has no photos; the hotel has no renovation text. Its lowest price stays."""
    hotel = next(h for h in hotels if h["id"] == SHOWCASE_HOTEL)
    first, second = hotel["rooms"][0], hotel["rooms"][1]
    first["floor"] = "&nbsp;"
    first["img"] = []
    second["amount"] = 0
    second["plans"] = second["plans"][:1]
    for plan in second["plans"]:
        plan["full"] = True
    hotel["rooms"] = [first, second]
    hotel["zhuangxiu"] = ""
    assert hotel["min_jiage"] == str(min(p["price"] for r in hotel["rooms"] for p in r["plans"]))


def add_card_cases(users, extras):
    """The card guarantee cases: a member whose saved cards are of CMB and
    then ICBC, and two invented card numbers, one the stand-in accepts (it
    passes the check digit) and one it refuses (it does not)."""
    users.append({
        "userid": "5005", "mobile": "10012345605", "username": "10012345605", "password": "lirvo1238",
        "nickname": "远行客", "money": "0", "guests": [],
        "cards": [{"bank": "CMB", "last_four": "0019"}, {"bank": "ICBC", "last_four": "0027"}],
        "orders": [],
    })
    extras["testCards"] = {"accepted": "0900000000000019", "refused": "0900000000000018",
                           "holder": "张三", "identity": "110101199001011234", "cvv2": "123"}


def add_refused_card_member(users):
    """A member without frequent guests or saved cards whom no journey gives either: the refused
    card's journey books as this member, so that the new-card form opens whatever ran before it on
    the same stand-in (the guarantee journey keeps its card for its own member)."""
    users.append({
        "userid": "5007", "mobile": "10012345607", "username": "10012345607", "password": "lirvo1240",
        "nickname": "拾光客", "money": "0", "guests": [], "cards": [], "orders": [],
    })


REVIEW_HOTEL = "1001"
REJECTED_ORDER = "13030100011"


def make_review_cases(comments, users):
    """The comment screens' cases: the first hotel's list (three pages, reviews with 0, 1 and 3
    photos) gets one review scored exactly 10 on its first page, and the first member's reviews
    passed and pending get one rejected with a reason long enough to take two lines. The photos of
    that first page stay in its upper half, so the rows at its end load no pictures while the next
    page arrives."""
    for late in comments[REVIEW_HOTEL][5:10]:
        late["pic"] = []
    review = next(c for c in comments[REVIEW_HOTEL][:10] if not c["pic"])
    review.update({"zongfen": "10", "fuwu": "10", "sheshi": "10", "weisheng": "10", "huanjing": "10"})
    order = next(o for u in users for o in u["orders"] if o["orderid"] == REJECTED_ORDER)
    order["comment"]["shenhe"] = "-1"
    order["comment"]["yuanyin"] = "点评内容与酒店无关，请描述您入住的真实感受后重新提交"
FIVE_PHOTO_STAY = "13030100007"
TEN_PHOTO_HOTEL_STAY = "13030100018"
TEN_PHOTO_HOTEL_SECOND_STAY = "13030100019"


def add_photo_cases(users):
    """The photo wall's cases: the first member's stay at a guesthouse of the first city
    holds five photos, and the fourth member stayed twice at one hotel, five photos each,
    ten for that hotel."""

    def extend(order, count):
        uptime = order["photos"][0]["uptime"]
        for p in range(len(order["photos"]), count):
            order["photos"].append({"id": "u%s_%d" % (order["orderid"], p), "type": PHOTO_CODES[(p * 2) % 9],
                                    "shenhe": ["1", "0"][p % 2], "jiangjin": "2", "yuanyin": "",
                                    "uptime": uptime})

    orders = {o["orderid"]: (u, o) for u in users for o in u["orders"]}
    extend(orders[FIVE_PHOTO_STAY][1], 5)
    member, stay = orders[TEN_PHOTO_HOTEL_STAY]
    extend(stay, 5)
    assert TEN_PHOTO_HOTEL_SECOND_STAY not in orders
    again = {key: value for key, value in stay.items() if key not in ("comment", "photos")}
    again.update({"orderid": TEN_PHOTO_HOTEL_SECOND_STAY, "tm1": "2013-02-05", "tm2": "2013-02-06",
                  "formtime": "2013-02-05 09:00:00",
                  "key": hashlib.md5(TEN_PHOTO_HOTEL_SECOND_STAY.encode()).hexdigest()})
    again["photos"] = [{"id": "u%s_%d" % (TEN_PHOTO_HOTEL_SECOND_STAY, p), "type": PHOTO_CODES[p % 9],
                        "shenhe": "1", "jiangjin": "2", "yuanyin": "", "uptime": "2013-02-06 21:00:00"}
                       for p in range(5)]
    member["orders"].append(again)


# The member area's paged lists. Made by hand after every other draw (the one
# hotel's rooms from a generator of their own), so that no other data moves:
# - a city whose code holds "3201" (amounts there show without "￥") with one hotel;
# - the first member gets ten more running orders, one of them in that city, so
#   that the running orders fill more than one page (no stay among them: the
#   comment and photo lists stay as they were);
# - a sixth member with more than ten running orders, finished ones, and stays
#   in more than ten hotels (the frequent hotels page), one of them in that city.
PAGED_CITY = ("3201", "澄湖", "chenghu", "ch", 28.2282, 112.9388)
PAGED_HOTEL = "9201"
PAGED_ORDER_FIRST = 13030150001


def add_paged_city(areas, hotels):
    cid, cname, cpinyin, _, lat, lng = PAGED_CITY
    district = {"id": "9101", "name": "澄湖商圈", "pinyin": "chenghushangquan", "abcd": "C",
                "suoxie": "csq", "lat": coord(lat + 0.004), "lng": coord(lng + 0.004)}
    admin = {"id": "9102", "name": "湖滨区", "pinyin": "hubinqu", "abcd": "H", "suoxie": "hq",
             "lat": coord(lat - 0.006), "lng": coord(lng + 0.002)}
    areas[cid] = {"shangyequ": [district], "xingzhengqu": [admin], "jingdianzhoubian": [], "huochejichang": [],
                  "subway": []}
    global rng
    shared, rng = rng, random.Random(3201)
    try:
        rooms = make_rooms(PAGED_HOTEL, "3", 258, False, False, "RMB")
    finally:
        rng = shared
    h_lat, h_lng = lat + 0.003, lng + 0.005
    b_lat, b_lng = second_datum(h_lat, h_lng)
    hotels.append({
        "id": PAGED_HOTEL, "hotelname": "澄湖揽月酒店", "shortname": "揽月酒店",
        "address": "澄湖市湖滨区望舒路8号", "telephone": "0000-32010001",
        "ecityid": cid, "cityname": cname,
        "esdid": district["id"], "esdname": district["name"],
        "eareaid": admin["id"], "eareaname": admin["name"],
        "mapbarid": [], "lsid": "", "rank": "3", "xingji": "舒适型",
        "min_jiage": str(min(p["price"] for r in rooms for p in r["plans"])),
        "lat": coord(h_lat), "lng": coord(h_lng), "baidu_lat": coord(b_lat), "baidu_lng": coord(b_lng),
        "wifi": "1", "carpark": "0", "breakfast": "1", "decoration": "1", "fanxian": "20", "isfull": "1",
        "zhuangxiu": "2011年开业，2012年装修",
        "picture": pic("h%s" % PAGED_HOTEL, 500), "pic153": pic("h%s" % PAGED_HOTEL, 153),
        "pictures": [{"title": "外观", "id": "h%s_1" % PAGED_HOTEL}, {"title": "客房", "id": "h%s_2" % PAGED_HOTEL}],
        "services": ["无线上网", "餐厅", "行李寄存", "叫醒服务"],
        "content": "澄湖揽月酒店位于澄湖澄湖商圈，临湖而建，交通便利。",
        "traffics": [], "rooms": rooms,
        "scores": {"zongfen": "0", "fuwu": "0", "sheshi": "0", "weisheng": "0", "huanjing": "0"},
        "comment_scores": "0", "comment_count": "0",
    })
    return {"ecityid": cid, "cname": cname, "pinyin": cpinyin, "abcd": letter(cpinyin), "suoxie": PAGED_CITY[3],
            "lat": coord(lat), "lng": coord(lng)}


def paged_order(orderid, user, hotel, tm1, nights, status, guest):
    room = hotel["rooms"][0]
    plan = room["plans"][0]
    day = int(tm1[8:10])
    return {
        "orderid": str(orderid), "userid": user["userid"], "hid": hotel["id"], "rid": room["rid"],
        "pid": plan["planid"], "rooms": "1", "tm1": tm1, "tm2": tm1[:8] + "%02d" % (day + nights),
        "guest": guest, "mobile": user["mobile"], "latetime": "18:00", "iscard": "0", "status": status,
        "z_price": str(plan_total(plan, nights)), "jiangjin": str(int(plan["jiangjin"]) * nights),
        "formtime": "%s 08:%02d:00" % (tm1, (orderid % 60)),
        "key": hashlib.md5(str(orderid).encode()).hexdigest(),
    }


def add_paged_orders(users, hotels):
    bookable = [h for h in hotels if h["isfull"] == "1" and h["id"] != PAGED_HOTEL]
    city_hotel = next(h for h in hotels if h["id"] == PAGED_HOTEL)
    next_id = [PAGED_ORDER_FIRST]

    def order(user, hotel, tm1, nights, status, guest):
        made = paged_order(next_id[0], user, hotel, tm1, nights, status, guest)
        next_id[0] += 1
        user["orders"].append(made)

    running = [1, 2, 3, 5]
    first = users[0]
    for k in range(10):
        hotel = city_hotel if k == 4 else bookable[(11 + k * 7) % len(bookable)]
        order(first, hotel, "2013-07-%02d" % (1 + k * 2), 1 + k % 2, running[k % 4], GUEST_NAMES[k % 3])

    member = {
        "userid": "5006", "mobile": "10012345606", "username": "10012345606", "password": "lirvo1239",
        "nickname": NICKS[4], "money": "56",
        "guests": [{"id": "350", "name": GUEST_NAMES[4], "phone": "10098765450"}],
        "cards": [], "orders": [],
    }
    stays = [city_hotel] + [bookable[(5 + k * 9) % len(bookable)] for k in range(11)]
    assert len({h["id"] for h in stays}) == len(stays)
    for k, hotel in enumerate(stays):
        order(member, hotel, "2013-%02d-%02d" % (1 + k % 4, 2 + k * 2), 1 + k % 3, 7, GUEST_NAMES[(k + 4) % 10])
    for k in range(11):
        hotel = city_hotel if k == 0 else bookable[(7 + k * 13) % len(bookable)]
        order(member, hotel, "2013-08-%02d" % (1 + k * 2), 1 + k % 2, running[k % 4], GUEST_NAMES[(k + 2) % 10])
    users.append(member)


def main():
    global OUT
    parser = argparse.ArgumentParser(description="Writes the booking stand-in's data files.")
    parser.add_argument("--out", default=HERE, help="folder to write to (default: next to this script)")
    OUT = parser.parse_args().out
    # Everything random is drawn first, in one fixed order; the hand-made
    # booking cases are added afterwards, so they change nothing else.
    areas = make_areas()
    hotels = make_hotels(areas)
    comments = make_comments(hotels)
    chains = make_chains()
    around = make_around()
    users = make_users(hotels)
    extras = make_extras()
    trains = make_trains(areas)
    # After every random draw, so that the other data stays as it was.
    make_showcase(hotels)
    add_booking_cases(hotels)
    add_card_cases(users, extras)
    make_review_cases(comments, users)
    add_photo_cases(users)
    add_filter_cases(hotels, chains)
    paged_city = add_paged_city(areas, hotels)
    add_paged_orders(users, hotels)
    add_refused_card_member(users)
    name_branches_apart(hotels)
    write("cities.json", [{"ecityid": c[0], "cname": c[1], "pinyin": c[2], "abcd": letter(c[2]), "suoxie": c[3],
                           "lat": coord(c[4]), "lng": coord(c[5])} for c in CITIES] + [paged_city])
    write("areas.json", with_long_names(areas))
    write("chains.json", chains)
    write("hotels.json", hotels)
    write("comments.json", comments)
    write("around.json", around)
    write("users.json", users)
    write("extras.json", extras)
    write("trains.json", trains)


if __name__ == "__main__":
    main()
