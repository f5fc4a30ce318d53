#pragma once

#include "connect/KiteApiDatastore.h"
#include "connect/KiteApiLog.h"
#include "connect/KiteApiObjectCoderImpl.h"
#include "connect/KitePasteboardMgr.h"
#include "core/Bytes.h"
#include "device/PasteboardServer.h"
#include "support/TempDir.h"
#include "support/TempHome.h"
#include "uitest/Environment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace lirvo::testing {

// Per test: a fresh phone with empty pasteboards, no Kite boards made yet, nothing registered.
class KiteShareTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::resetKit();
        device::PasteboardServer::resetForTesting(); // no board an earlier test filled
        KitePasteboardMgr::instance().resetForTesting();
        KiteApiDatastore::instance().resetForTesting();
        KiteApiObjectCoderImpl::registerClasses();
        KiteApiLogCloseForTesting();
    }
    void TearDown() override {
        KitePasteboardMgr::instance().resetForTesting();
        KiteApiDatastore::instance().resetForTesting();
        KiteApiLogCloseForTesting();
    }

    // Runs a python program with the bytes written to a file as its argument;
    // its output without the last line break, "unreadable" when it fails.
    std::string python(const std::string& program, const core::Bytes& bytes) {
        const std::string path = m_dir.file("item.bin");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return pythonWith(program, path);
    }
    std::string pythonWith(const std::string& program, const std::string& argument) {
        const std::string script = m_dir.file("check.py");
        std::ofstream(script) << program;
        int status = -1;
        std::string out = support::runCommand("python3 '" + script + "' '" + argument + "'", &status);
        if (status != 0)
            return "unreadable";
        return out.substr(0, out.find_last_not_of('\n') + 1);
    }
    const support::TempDir& dir() const { return m_dir; }

    // Python lines resolving the references of a keyed archive.
    static constexpr const char* kArchiveReader =
        "import plistlib,sys\n"
        "def ref(objs, u):\n"
        "    return objs[u.data] if isinstance(u, plistlib.UID) else u\n"
        "def root(data):\n"
        "    a = plistlib.loads(data)\n"
        "    o = a['$objects']\n"
        "    return o, ref(o, a['$top']['root'])\n"
        "def cls(objs, obj):\n"
        "    return ref(objs, obj['$class'])['$classname']\n";

    support::TempHome home;

private:
    support::TempDir m_dir;
};

} // namespace lirvo::testing
