// lirvo-proxy-script: runs one proxy auto-configuration script for the
// client, which starts it for each run (net::ProxyScriptProcess): the run
// comes on standard input, the outcome goes to standard output, and the
// client kills it once the script's budget has passed.
#include "net/ProxyScriptProcess.h"

#include <unistd.h>

int main() {
    return net::ProxyScriptProcess::serve(STDIN_FILENO, STDOUT_FILENO);
}
