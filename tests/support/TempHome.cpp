#include "support/TempHome.h"

#include "core/FileSystem.h"
#include "core/UserDefaults.h"

namespace support {

TempHome::TempHome() {
    core::FileSystem::setHome(m_dir.path());
    core::UserDefaults::resetStandardForTesting(); // the next standard() lives in this home
}

TempHome::~TempHome() {
    core::UserDefaults::resetStandardForTesting();
}

} // namespace support
