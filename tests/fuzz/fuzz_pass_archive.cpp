// Pass archives (the order's pass the service sends) on any bytes: no
// crash, no leak, no runaway memory; bytes that give no pass give a readable
// error, and a pass has its identity.
#include "fuzz/FuzzCheck.h"
#include "passes/Pass.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

using fuzzing::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    core::Bytes bytes(data, data + size);
    core::Error error;
    std::shared_ptr<passes::Pass> pass = passes::Pass::initWithData(bytes, &error);
    if (!pass) {
        check(error.domain == passes::Pass::kErrorDomain && !error.message.empty());
        return 0;
    }
    check(error.message.empty());
    check(!pass->passJSON().empty());
    return 0;
}
