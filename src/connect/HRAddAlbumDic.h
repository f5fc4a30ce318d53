#pragma once

#include "connect/HRAPIRequest.h"

#include <memory>

namespace lirvo {

// The parameters of HeronOAuth's photo/add_album, POST: a new album.
// Used only as a dictionary: it has no path or method of its own.
class HRAddAlbumDic final : public HRAPIRequest {
public:
    static std::shared_ptr<HRAddAlbumDic> dictionary() { return std::make_shared<HRAddAlbumDic>(); }

    LIRVO_HR_RECORD_PROPERTY(Albumname, "albumname")
    LIRVO_HR_RECORD_PROPERTY(Albumdesc, "albumdesc")
    LIRVO_HR_RECORD_PROPERTY(Priv, "priv")
    LIRVO_HR_RECORD_PROPERTY(Question, "question")
    LIRVO_HR_RECORD_PROPERTY(Answer, "answer")
};

} // namespace lirvo
