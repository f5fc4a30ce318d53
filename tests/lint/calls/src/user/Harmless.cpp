// Planted for the system-call check (never part of the build): a stream's own read is no system call.
#include <sstream>
#include <string>

std::string plantedText(std::istringstream& stream) {
    char buffer[8] = {};
    stream.read(buffer, sizeof buffer - 1);
    return buffer;
}
