#include "support/TempHome.h"

#include "core/FileSystem.h"

namespace support {

TempHome::TempHome() {
    core::FileSystem::setHome(m_dir.path());
}

} // namespace support
