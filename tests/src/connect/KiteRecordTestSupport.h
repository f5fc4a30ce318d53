/*
 * Builds HeronApiReq objects from archives written by a python script, so reading is tested on
 * bytes the C++ archiver had no part in. kiteRequest writes the script into the caller's TempDir,
 * runs it with the numbers and kinds as arguments, and passes what readBytes returns to
 * HeronApiReq::fromArchive.
 */
#pragma once

#include "connect/HeronApiReq.h"
#include "connect/HeronBaseMessageObj.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace lirvo::testing {

// Writes request archives as the Kite side does, with python's plistlib:
// a request with the given numbers carrying messages of the given kinds
// ("t" text, "i" picture, "a" audio, "v" video), in order.
inline constexpr const char* kKiteRequestWriter = R"PY(
import plistlib, sys
from plistlib import UID
out, seq, platform, kinds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
objects = ['$null']
def add(o):
    objects.append(o)
    return UID(len(objects) - 1)
def cls(*chain):
    return add({'$classname': chain[0], '$classes': list(chain) + ['NSObject']})
root = add({})
items = []
names = {'t': 'HeronTextMessageObjV1', 'i': 'HeronImageMessageObjV1', 'a': 'HeronAudioMessageObjV1',
         'v': 'HeronVideoMessageV1'}
for k in kinds:
    m = {'$class': cls(names[k], 'HeronBaseMessageObj'), 'nVersion': 'tiav'.index(k), 'sName': add('n' + k),
         'dictExpandInfo': UID(0)}
    if k == 't':
        m['sText'] = add('hello \U0001F600')
    else:
        m['sUrl'] = add('http://kite.example/' + k)
    items.append(add(m))
arr = add({'$class': cls('NSArray'), 'NS.objects': items})
objects[root.data] = {'$class': cls('HeronApiReq'), 'nMessageType': 1, 'nPlatform': platform, 'nSdkVersion': 3,
    'nSeq': seq, 'arrMessage': arr, 'sAppID': add('100392817'), 'description': add('a request')}
data = {'$version': 100000, '$archiver': 'NSKeyedArchiver', '$top': {'root': root}, '$objects': objects}
open(out, 'wb').write(plistlib.dumps(data, fmt=plistlib.FMT_BINARY))
)PY";

// A path that cannot be opened gives empty bytes, not an error, so the caller has to notice the
// failure itself.
inline core::Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return core::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The request python wrote (null when it could not be read).
inline std::shared_ptr<HeronApiReq> kiteRequest(support::TempDir& dir, int seq, int platform,
                                                const std::string& kinds) {
    const std::string script = dir.file("writer.py");
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // script before python opens it.
    std::ofstream(script) << kKiteRequestWriter;
    // The name leaves out kinds, so a second call with the same seq and platform overwrites the
    // file; the earlier request has been read by then.
    const std::string out =
        dir.file("req-" + std::to_string(seq) + "-" + std::to_string(platform) + ".plist");
    int status = -1;
    const std::string log =
        support::runCommand("python3 '" + script + "' '" + out + "' " + std::to_string(seq) + " " +
                                std::to_string(platform) + " '" + kinds + "' 2>&1",
                            &status);
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A kind other than
    // t, i, a or v stops the script with a KeyError and is reported here with python's output.
    EXPECT_EQ(status, 0) << log;
    return HeronApiReq::fromArchive(readBytes(out));
}

} // namespace lirvo::testing
