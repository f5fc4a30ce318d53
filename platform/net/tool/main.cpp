// lirvo-proxy-script: runs proxy auto-configuration scripts for the client,
// which starts it and keeps it for its script's next runs (net::ProxyScriptProcess):
// each run comes on standard input, its outcome goes to standard output
// (net::ProxyScriptWire, net::ProxyScriptChild), and the client kills it once
// a run's budget has passed.
#include "net/ProxyScriptChild.h"

#include <unistd.h>

int main() {
    return net::ProxyScriptChild::serve(STDIN_FILENO, STDOUT_FILENO);
}
