// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// THelpForm: the command-line switches, shown by "-?".

#include <QDialog>

class QPushButton;

namespace ui {

class TLabel3D;

class THelpForm : public QDialog {
    Q_OBJECT
public:
    // The outer size 338 x 153 less a sizeable frame of 4 pixels and a caption of 19.
    static constexpr int ClientWidth = 330;
    static constexpr int ClientHeight = 126;

    explicit THelpForm(QWidget* parent = nullptr);

    // The controls, in the order the window declares them.
    QPushButton* Button1 = nullptr;
    TLabel3D* Label3D1 = nullptr;
    TLabel3D* Label3D2 = nullptr;
    TLabel3D* Label3D3 = nullptr;
    TLabel3D* Label3D4 = nullptr;
    QWidget* Bevel1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace ui
