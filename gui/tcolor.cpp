// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/tcolor.h"

#include <QApplication>
#include <array>
#include <optional>

namespace ui {

namespace {

struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// System colour n of the original desktop, by the palette role that plays its part here.
std::optional<SystemRole> systemRole(uint32_t index) {
    using G = QPalette::ColorGroup;
    using R = QPalette::ColorRole;
    static constexpr std::array<SystemRole, 31> kRoles{{
        {G::Active, R::Mid},               // 0 scroll bar
        {G::Active, R::Dark},              // 1 desktop background
        {G::Active, R::Highlight},         // 2 active caption
        {G::Inactive, R::Mid},             // 3 inactive caption
        {G::Active, R::Window},            // 4 menu
        {G::Active, R::Base},              // 5 window
        {G::Active, R::Shadow},            // 6 window frame
        {G::Active, R::WindowText},        // 7 menu text
        {G::Active, R::WindowText},        // 8 window text
        {G::Active, R::HighlightedText},   // 9 caption text
        {G::Active, R::Window},            // 10 active border
        {G::Inactive, R::Window},          // 11 inactive border
        {G::Active, R::Mid},               // 12 application workspace
        {G::Active, R::Highlight},         // 13 highlight
        {G::Active, R::HighlightedText},   // 14 highlighted text
        {G::Active, R::Button},            // 15 button face
        {G::Active, R::Dark},              // 16 button shadow
        {G::Disabled, R::WindowText},      // 17 grey (disabled) text
        {G::Active, R::ButtonText},        // 18 button text
        {G::Inactive, R::HighlightedText}, // 19 inactive caption text
        {G::Active, R::Light},             // 20 button highlight
        {G::Active, R::Shadow},            // 21 3D dark shadow
        {G::Active, R::Midlight},          // 22 3D light
        {G::Active, R::ToolTipText},       // 23 tooltip text
        {G::Active, R::ToolTipBase},       // 24 tooltip background
        {G::Active, R::Window},            // 25 (unused)
        {G::Active, R::Link},              // 26 hot-tracked item
        {G::Active, R::Highlight},         // 27 active caption gradient
        {G::Inactive, R::Mid},             // 28 inactive caption gradient
        {G::Active, R::Highlight},         // 29 menu highlight
        {G::Active, R::Window},            // 30 menu bar
    }};
    if (index >= kRoles.size())
        return std::nullopt;
    return kRoles[index];
}

} // namespace

QColor toQColor(TColor color, const QPalette& palette) {
    if (isSystemColor(color)) {
        const auto role = systemRole(color & 0xFF);
        if (!role || (color & 0x7FFFFF00) != 0)
            return QColor(Qt::black);
        return palette.color(role->group, role->role);
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

QColor toQColor(TColor color) {
    return toQColor(color, QApplication::palette());
}

} // namespace ui
