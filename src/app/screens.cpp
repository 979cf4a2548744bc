#include "app/screens.h"

#include <array>

namespace Bounzel {

namespace {

// Registered once by the executable before the main loop starts; tests register and
// remove their own.
std::array<FScreenMaker, kScreenKindCount>& Makers() {
    static std::array<FScreenMaker, kScreenKindCount> makers;
    return makers;
}

size_t IndexOf(EScreen screen) {
    const int index = static_cast<int>(screen);
    return index >= 0 && index < kScreenKindCount ? static_cast<size_t>(index) : Makers().size();
}

}  // namespace

void RegisterScreen(EScreen screen, FScreenMaker maker) {
    const size_t index = IndexOf(screen);
    if (index < Makers().size()) Makers()[index] = std::move(maker);
}

bool HasScreen(EScreen screen) {
    const size_t index = IndexOf(screen);
    return index < Makers().size() && static_cast<bool>(Makers()[index]);
}

CMode* MakeScreen(const SScreenRequest& request) {
    const size_t index = IndexOf(request.screen);
    if (index >= Makers().size() || !Makers()[index]) return nullptr;
    return Makers()[index](request);
}

}  // namespace Bounzel
