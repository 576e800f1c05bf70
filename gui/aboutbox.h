// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// TAboutBox: the product's picture, title, version, release date and the maker's notice line,
// with a link to the maker's web page and one to a new mail to the maker. Shown from the menu
// and as the start-up splash.
//
// The links react to the mouse as on the program's original desktop rather than as Qt routes
// events: a left press captures the mouse for the control pressed, so its release belongs to
// that control wherever the pointer is; a right or middle release belongs to the control under
// the pointer, wherever it was pressed; a move belongs to the control under the pointer (to
// the captured one while the left button is held), and only that control reacts.

#include "gui/emblem.h"
#include "gui/tcolor.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QMouseEvent;

namespace platform {
class ShellOpener;
}

namespace ui {

class TLabel3D;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // The outer size 306 x 211 less a sizeable frame of 4 pixels and a small caption of 16.
    static constexpr int ClientWidth = 298;
    static constexpr int ClientHeight = 187;

    // `picture` is the emblem; a null image leaves the picture out.
    explicit TAboutBox(platform::ShellOpener& shell, QWidget* parent = nullptr,
                       const QImage& picture = emblemPicture());
    ~TAboutBox() override;

    // The addresses the links open.
    static QString webAddress();  // the web link's caption without its closing blank
    static QString mailAddress(); // "mailto:" + contact + "?subject=About ZIruda"

    // Handlers, named after the control and the event.
    void Label1MouseUp();
    void Label2MouseUp();
    void Label1MouseMove();
    void Label2MouseMove();
    void Panel1MouseMove();
    void FormMouseMove();

    // The controls, in the order the window declares them.
    QWidget* Panel1 = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* ProgramIcon = nullptr;
    TLabel3D* Label3D1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The control that gets a mouse event at `pos` (window coordinates): the one under the
    // pointer, or nullptr outside the window.
    QWidget* controlAt(QPointF pos) const;
    void mouseMoved(QWidget* control);
    void mouseReleased(QWidget* control);
    void routeMouse(QMouseEvent& event);
    static void setLinkColor(QLabel& link, TColor color);

    platform::ShellOpener& shell_;
    QPointer<QWidget> captured_; // the control a held left button was pressed on
};

} // namespace ui
