#pragma once

namespace lirvo {

class LibraryAsset;

// Asked by a library photo whether its new selection may stand.
class LibraryAssetDelegate {
public:
    virtual ~LibraryAssetDelegate() = default;
    // After the flag changed; false undoes the change.
    virtual bool shouldSelectAsset(LibraryAsset& /*asset*/) { return true; }
};

} // namespace lirvo
