#pragma once

namespace net {

// The proxy-script helper's side (the program "lirvo-proxy-script" that ProxyScriptProcess
// starts): reads runs from its channel one after another (ProxyScriptWire), runs each in a
// fresh engine in this process at the caller's moment and zone, and writes each outcome back,
// until the client closes its end. Each run's CPU time is limited too, should the client no
// longer be there to kill it at the budget.
class ProxyScriptChild final {
public:
    ProxyScriptChild() = delete;

    // Serves the runs that come on `in`, answering on `out`. The program's exit status: 0 once
    // the client closed its end between runs, 1 when an answer could not be written, 2 for a
    // request that is not the wire's or a channel that broke within one.
    static int serve(int in, int out);
};

} // namespace net
