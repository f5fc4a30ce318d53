#pragma once

#include <memory>

namespace lirvo {

// The one-time hint flags: a flag is set once the hint overlay with that
// number has been seen. The app shell loads and stores them in the
// "MengZhao" file. Read and written on the main thread.
class MengZhaoObject final {
public:
    static std::shared_ptr<MengZhaoObject> sharedMengZhaoObject();
    static void resetSharedForTesting();

    bool MengZhao0() const { return m_MengZhao0; }
    void setMengZhao0(bool seen) { m_MengZhao0 = seen; }
    bool MengZhao1() const { return m_MengZhao1; }
    void setMengZhao1(bool seen) { m_MengZhao1 = seen; }
    bool MengZhao2() const { return m_MengZhao2; }
    void setMengZhao2(bool seen) { m_MengZhao2 = seen; }
    bool MengZhao3() const { return m_MengZhao3; }
    void setMengZhao3(bool seen) { m_MengZhao3 = seen; }

private:
    bool m_MengZhao0{false};
    bool m_MengZhao1{false};
    bool m_MengZhao2{false};
    bool m_MengZhao3{false};
};

} // namespace lirvo
