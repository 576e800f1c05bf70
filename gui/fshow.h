// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// TFShow ("FShow"): the summary after a temporary-folder purge. Under the green heading the
// folders and files removed and the kilobytes freed, under the red one the folders and files
// that stayed. The numbers live only in the label captions, which the purge extends.

#include <QDialog>

class QLabel;
class QPushButton;

namespace ui {
class TLabel3D;
}

namespace purge {

class TFShow : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 180;
    static constexpr int ClientHeight = 158;

    explicit TFShow(QWidget* parent = nullptr);

    void Button1Click();

    // Caption := caption + " " + tail; the label grows to the right with its text.
    static void ExtendCaption(QLabel& label, const QString& tail);

    // The controls, in the order the window declares them.
    QWidget* Panel1 = nullptr;
    ui::TLabel3D* Label3D1 = nullptr;
    QWidget* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Bevel2 = nullptr;
    QPushButton* Button1 = nullptr;
    ui::TLabel3D* Label3D2 = nullptr;
    QWidget* Bevel3 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace purge
