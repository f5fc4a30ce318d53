/*
 * Lists the ELF objects in the process through dl_iterate_phdr and passes them, followed by the
 * synthetic images, to each new callback. The registry keeps callbacks and synthetic images under
 * one lock, which is held while callbacks run.
 */
#include "device/LoadedImages.h"

#include <link.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace device {

namespace {

// The lock is recursive because a callback runs with it held and may itself call into LoadedImages
// on the same thread.
struct Registry {
    std::recursive_mutex lock;
    std::vector<std::function<void(const LoadedImage&)>> callbacks;
    std::vector<LoadedImage> synthetic;
};

Registry& registry() {
    static auto* shared = new Registry; // never destroyed: images may load at exit
    return *shared;
}

int collect(dl_phdr_info* info, std::size_t /*size*/, void* data) {
    auto* images = static_cast<std::vector<LoadedImage>*>(data);
    LoadedImage image;
    image.path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    image.address = info->dlpi_addr;
    // The ELF header lies at the start of the first loaded segment that maps
    // the file from its beginning.
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && segment.p_offset == 0) {
            // p_vaddr is relative to the load base: base 0 with p_vaddr 0x400000 gives 0x400000.
            image.address = info->dlpi_addr + segment.p_vaddr;
            // Bounded by p_filesz, so a segment with 40 bytes in the file yields 40, not 64.
            const std::size_t length = std::min<std::size_t>(segment.p_filesz, 64);
            const auto* start = reinterpret_cast<const std::uint8_t*>(image.address);
            image.header.assign(start, start + length);
            break;
        }
    }
    images->push_back(std::move(image));
    // A non-zero return would end the walk early.
    return 0;
}

} // namespace

void LoadedImages::addImageCallback(std::function<void(const LoadedImage&)> callback) {
    std::vector<LoadedImage> images;
    dl_iterate_phdr(&collect, &images);
    auto& shared = registry();
    std::lock_guard guard(shared.lock);
    images.insert(images.end(), shared.synthetic.begin(), shared.synthetic.end());
    for (const auto& image : images)
        callback(image);
    // Registered after the replay but under the same lock, so a synthetic image added by another
    // thread meanwhile arrives once, not twice or never.
    shared.callbacks.push_back(std::move(callback));
}

void LoadedImages::addImageForTesting(LoadedImage image) {
    if (image.header.size() > kHeaderBytes)
        image.header.resize(kHeaderBytes);
    auto& shared = registry();
    std::lock_guard guard(shared.lock);
    // Kept as well as announced, so callbacks added later receive it too.
    shared.synthetic.push_back(image);
    for (const auto& callback : shared.callbacks)
        callback(image);
}

void LoadedImages::resetForTesting() {
    auto& shared = registry();
    std::lock_guard guard(shared.lock);
    shared.callbacks.clear();
    shared.synthetic.clear();
}

} // namespace device
