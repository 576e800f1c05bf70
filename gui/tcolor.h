// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's 32-bit colour values: an explicit colour is 0x00BBGGRR (red in the low byte),
// 0x80000000 + n is the desktop's system colour n, which follows the desktop's palette.

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace ui {

using TColor = uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clSystemColor = 0x80000000;
inline constexpr TColor clWindowText = clSystemColor + 8;
inline constexpr TColor clBtnFace = clSystemColor + 15;
inline constexpr TColor clBtnShadow = clSystemColor + 16;
inline constexpr TColor clGrayText = clSystemColor + 17;
inline constexpr TColor clBtnText = clSystemColor + 18;
inline constexpr TColor clBtnHighlight = clSystemColor + 20;

constexpr bool isSystemColor(TColor color) {
    return (color & clSystemColor) != 0;
}

// The colour on screen: an explicit colour as it is, a system colour from `palette` (the
// application's palette unless a widget passes its own). An unknown system colour is black.
QColor toQColor(TColor color, const QPalette& palette);
QColor toQColor(TColor color);

} // namespace ui
