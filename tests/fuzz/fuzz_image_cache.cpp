// The picture disk cache's files, as anyone with the caches folder may have
// left them (a download cut short, another program's bytes): the input is
// the file of a picture's key, read back as the image loader reads it. No
// crash, no leak; a file that decodes is a picture within what downloaded
// pictures may be, kept in memory until the next input.
#include "core/FileSystem.h"
#include "core/Log.h"
#include "foundation/image/ImageCache.h"
#include "fuzz/FuzzCheck.h"
#include "support/TempHome.h"
#include "ui/Image.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace {

using fuzzing::check;

// Written in place without a flush to the disk, as the other targets write
// their files: a flush for each input would be most of what an input costs.
void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

constexpr const char* kKey = "http://pictures.example.test/hotel/1/cover.jpg";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static support::TempHome home;
    static const std::shared_ptr<lirvo::ImageCache> cache = [] {
        core::Log::setSink([](const std::string&) {});
        return lirvo::ImageCache::create();
    }();
    cache->clearMemory();
    const std::string path = cache->cachePathForKey(kKey);
    check(core::FileSystem::createDirectories(cache->diskCachePath()));
    writeFile(path, data, size);

    const ui::ImagePtr image = cache->imageFromKey(kKey);
    if (image) {
        check(image->size().width > 0 && image->size().height > 0);
        check(static_cast<double>(image->size().width) * image->size().height <=
              static_cast<double>(ui::Image::kMaxDownloadedPixels));
        check(cache->imageFromKey(kKey, false) == image);
    } else {
        check(cache->memoryImageCount() == 0);
    }
    return 0;
}
