// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// The program's own pictures: the toolbar art and the banner. They are drawn in code rather than
// shipped as image files, so they stay crisp, need no resources and cannot go missing. Every
// picture has exactly the size the toolbar was laid out for and a transparent background.

#include <QIcon>
#include <QPixmap>

namespace ui {

QPixmap broomPicture();    // 30 x 52: a straw broom on a wooden handle
QPixmap wasteBinPicture(); // 38 x 52: a metal waste bin with a lid
QPixmap stopSignPicture(); // 56 x 56: a red octagonal sign lettered STOP
QPixmap settingsPicture(); // 48 x 48: a computer monitor with a screwdriver
QPixmap exitPicture();     // 52 x 52: the word EXIT in red capitals
QPixmap bannerPicture();   // 197 x 56: the program's name, "Super Trebo"

// The disabled look of a picture: a lighter grey copy with the same alpha.
QPixmap greyCopy(const QPixmap& picture);

// An icon showing `enabled` normally and `disabled` when its button is disabled.
QIcon buttonIcon(const QPixmap& enabled, const QPixmap& disabled);

} // namespace ui
