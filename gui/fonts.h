// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's fonts are named as on its original desktop; here they map to faces with the
// same role and Cyrillic letters: "MS Sans Serif" to a sans-serif face, "Courier New" to
// Liberation Mono, which has its metrics, so the report stays monospaced.

#include <QFont>

namespace ui {

void installFontSubstitutes();

// A font by its original name and its character height in pixels.
QFont pixelFont(const QString& family, int pixelHeight, bool bold = false);

} // namespace ui
