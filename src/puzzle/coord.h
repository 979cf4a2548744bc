#pragma once
// Grid coordinates and directions of the play field. Directions are 0 up, 1 right,
// 2 down, 3 left: turning clockwise adds one, reversing adds two, always modulo 4.

#include <cstdint>

namespace Bounzel {

template <class T>
struct CCoordT {
    T x{}, y{};
    constexpr CCoordT() = default;
    constexpr CCoordT(T x_, T y_) : x(x_), y(y_) {}
    constexpr bool operator==(const CCoordT& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const CCoordT& o) const { return !(*this == o); }
};
using CCoord = CCoordT<int32_t>;

constexpr int kGridWidth = 32;
constexpr int kGridHeight = 24;
constexpr int kCellSize = 20;
constexpr int kCellCount = kGridWidth * kGridHeight;

enum EDirection : int32_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

// One cell step per direction. Ice and explosions walk the grid with these; balls use
// the float unit vectors below. Index 4 (a frozen ball's direction) does not move.
constexpr int kDirX[5] = {0, 1, 0, -1, 0};
constexpr int kDirY[5] = {-1, 0, 1, 0, 0};
constexpr float kUnitX[5] = {0.0f, 1.0f, 0.0f, -1.0f, 0.0f};
constexpr float kUnitY[5] = {-1.0f, 0.0f, 1.0f, 0.0f, 0.0f};

inline int DirectionIndex(int32_t d) { return (d >= 0 && d < 4) ? d : 4; }
inline int32_t TurnDirection(int32_t d, int n) { return ((d + n) % 4 + 4) % 4; }

inline int CellCentre(int c) { return c * kCellSize + kCellSize / 2; }

}  // namespace Bounzel
