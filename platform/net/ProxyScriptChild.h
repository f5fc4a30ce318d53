#pragma once

namespace net {

// The proxy-script helper's side (the program "lirvo-proxy-script" that ProxyScriptProcess
// starts): reads runs from its channel one after another (ProxyScriptWire), runs each in a
// fresh engine in this process at the caller's moment and zone, and writes each outcome back,
// until the client closes its end. Once it has (the client let it idle, ended or was killed),
// even while a script runs, the helper ends, and with it, when it leads a process group of its
// own (as the client starts it), everything in that group. Each run's CPU time is limited too.
class ProxyScriptChild final {
public:
    ProxyScriptChild() = delete;

    // Serves the runs that come on `in`, answering on `out`; the process ends, with its group,
    // once the client's end closes (status 0), an answer or the "run" line could not be written
    // (1) or the channel broke within a request (2). Returns 2 for a request that is not the
    // wire's.
    static int serve(int in, int out);
};

} // namespace net
