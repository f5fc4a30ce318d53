#pragma once

#include "core/Bytes.h"

#include <cstdint>
#include <functional>
#include <string>

namespace device {

// The dynamic loader's view of the images in the process: for each, its path,
// the address it is loaded at and the first bytes of its header. The real
// images here are the process's ELF objects; tests add synthetic ones (a
// phone's image headers made byte by byte).
struct LoadedImage {
    std::string path;
    std::uint64_t address{0};
    core::Bytes header; // at most kHeaderBytes
};

class LoadedImages final {
public:
    LoadedImages() = delete;

    static constexpr std::size_t kHeaderBytes = 4096;

    // Calls `callback` for every image loaded so far and then for each one
    // added later, on the thread that adds it. Callbacks stay for the process
    // (or until resetForTesting).
    static void addImageCallback(std::function<void(const LoadedImage&)> callback);
    // A synthetic image "loads" now.
    static void addImageForTesting(LoadedImage image);
    static void resetForTesting();
};

} // namespace device
