/*
 * Catches SIGTERM, SIGINT and SIGHUP and records them in one flag that HostQuitSignalled reports.
 * The handler only writes a volatile sig_atomic_t.
 */
#include "platform/host_signals.h"

#include <csignal>
#include <initializer_list>

namespace Bounzel {

namespace {

volatile std::sig_atomic_t g_quitSignalled = 0;

extern "C" void OnQuitSignal(int) { g_quitSignalled = 1; }

}  // namespace

void HostCatchQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // sa_flags stays zero, so SA_RESTART is not set and a blocking call cut short by one of these
    // signals returns with EINTR.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

bool HostQuitSignalled() { return g_quitSignalled != 0; }

}  // namespace Bounzel
