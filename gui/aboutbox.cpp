// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/aboutbox.h"

#include "gui/bevels.h"
#include "gui/fonts.h"
#include "gui/label3d.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace ui {

namespace {

// The maker's addresses: reserved example addresses, as the program has no real home.
const QString WebCaption = QStringLiteral("http://www.example.org/ziruda ");
const QString MailContact = QStringLiteral("ziruda@example.org");

QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, const QRect& geometry,
                 TColor color = clWindowText, bool bold = false, bool underline = false) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = pixelFont(QStringLiteral("MS Sans Serif"), 11, bold);
    font.setUnderline(underline);
    label->setFont(font);
    // Opaque on the button face, as plain labels are.
    label->setBackgroundRole(QPalette::Button);
    label->setForegroundRole(QPalette::WindowText); // not the button-text role that goes with it
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, toQColor(color, palette));
    label->setPalette(palette);
    return label;
}

} // namespace

TAboutBox::TAboutBox(platform::ShellOpener& shell, QWidget* parent, const QImage& picture)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), shell_(shell) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QCoreApplication::translate("AboutBox", "О программе..."));
    setFont(pixelFont(QStringLiteral("MS Sans Serif"), 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // A sizeable frame; the controls keep their places whatever the size.
    resize(ClientWidth, ClientHeight);

    auto* panel1 = new BevelPanel(BevelCut::Lowered, BevelCut::Raised, this);
    Panel1 = panel1;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 0, 281, 153);

    Version = addLabel(Panel1, "Version", QCoreApplication::translate("AboutBox", "Версия 0.03"),
                       QRect(84, 33, 194, 13), clWindowText, true);
    Copyright =
        addLabel(Panel1, "Copyright", QStringLiteral("© 1999 VORK-Soft"), QRect(86, 84, 193, 13));
    Copyright->setWordWrap(true);
    // Declared by the window but left without a text: it only covers its patch of the panel.
    Comments = addLabel(Panel1, "Comments", QString(), QRect(86, 66, 193, 13));
    Comments->setWordWrap(true);

    OKButton = new QPushButton(QCoreApplication::translate("AboutBox", "OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(112, 157, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    Label1 = addLabel(Panel1, "Label1", MailContact, QRect(88, 129, 189, 13), clBlue, false, true);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setToolTip(QCoreApplication::translate("AboutBox", "Пишите"));
    Label2 = addLabel(Panel1, "Label2", WebCaption, QRect(88, 107, 189, 13), clBlue, false, true);
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setToolTip(QCoreApplication::translate("AboutBox", "Заходите"));
    Label3 = addLabel(Panel1, "Label3",
                      QCoreApplication::translate("AboutBox", "Релиз от 3 декабря 1999"),
                      QRect(83, 49, 196, 14), clMaroon, true);

    // A child window, so it lies over the left edge of the labels beside it.
    auto* panel2 = new BevelPanel(BevelCut::Raised, BevelCut::Lowered, Panel1);
    Panel2 = panel2;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setGeometry(4, 2, 84, 149);
    panel2->setCaption(QStringLiteral("Panel2"));
    Panel2->raise();

    ProgramIcon = new QLabel(Panel2);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(2, 2, 80, 145);
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setToolTip(QCoreApplication::translate("AboutBox", "Это сама TREBO"));
    // A damaged picture leaves the control empty; the box shows all the same.
    if (!picture.isNull())
        ProgramIcon->setPixmap(QPixmap::fromImage(picture));

    Label3D1 = new TLabel3D(Panel1);
    Label3D1->setObjectName(QStringLiteral("Label3D1"));
    Label3D1->setAutoSize(false);
    Label3D1->setGeometry(88, 4, 189, 29);
    Label3D1->setFont(pixelFont(QStringLiteral("MS Sans Serif"), 24, true));
    Label3D1->setFontColor(clNavy);
    Label3D1->setAlignment(taCenter);
    Label3D1->setTransparent(true);
    Label3D1->setBevel(bvShadow);
    Label3D1->setShadowSize(3);
    Label3D1->setCaption(QStringLiteral("Super Trebo"));

    // The only control that takes the focus.
    for (QWidget* child : findChildren<QWidget*>())
        if (child != OKButton)
            child->setFocusPolicy(Qt::NoFocus);
    OKButton->setFocus();
}

TAboutBox::~TAboutBox() = default;

QString TAboutBox::webAddress() {
    return WebCaption.chopped(1);
}

QString TAboutBox::mailAddress() {
    return QStringLiteral("mailto:") + MailContact + QStringLiteral("?subject=About ZIruda");
}

void TAboutBox::Label1MouseUp() {
    // What the shell answers is not examined: without a mail program nothing happens.
    shell_.open(mailAddress().toStdString());
}

void TAboutBox::Label2MouseUp() {
    shell_.open(webAddress().toStdString());
}

void TAboutBox::Label1MouseMove() {
    setLinkColor(*Label1, clRed);
}

void TAboutBox::Label2MouseMove() {
    setLinkColor(*Label2, clRed);
}

void TAboutBox::Panel1MouseMove() {
    setLinkColor(*Label1, clBlue);
    setLinkColor(*Label2, clBlue);
}

void TAboutBox::FormMouseMove() {
    setLinkColor(*Label1, clBlue);
    setLinkColor(*Label2, clBlue);
}

void TAboutBox::setLinkColor(QLabel& link, TColor color) {
    QPalette palette = link.palette();
    palette.setColor(QPalette::WindowText, toQColor(color, palette));
    link.setPalette(palette);
}

QWidget* TAboutBox::controlAt(QPointF pos) const {
    const QPoint point = pos.toPoint();
    if (!rect().contains(point))
        return nullptr;
    QWidget* child = childAt(point);
    return child ? child : const_cast<TAboutBox*>(this);
}

void TAboutBox::mouseMoved(QWidget* control) {
    if (control == Label1)
        Label1MouseMove();
    else if (control == Label2)
        Label2MouseMove();
    else if (control == Panel1)
        Panel1MouseMove();
    else if (control == this)
        FormMouseMove();
}

void TAboutBox::mouseReleased(QWidget* control) {
    if (control == Label1)
        Label1MouseUp();
    else if (control == Label2)
        Label2MouseUp();
}

void TAboutBox::routeMouse(QMouseEvent& event) {
    const bool leftHeld = event.buttons() & Qt::LeftButton;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event.button() == Qt::LeftButton)
            captured_ = controlAt(event.position());
        break;
    case QEvent::MouseMove:
        mouseMoved(leftHeld ? captured_.data() : controlAt(event.position()));
        break;
    case QEvent::MouseButtonRelease:
        if (event.button() == Qt::LeftButton) {
            QWidget* owner = captured_;
            captured_ = nullptr;
            mouseReleased(owner);
        } else {
            mouseReleased(leftHeld ? captured_.data() : controlAt(event.position()));
        }
        break;
    default:
        break;
    }
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // The window sees each mouse event once, before the toolkit picks a widget for it.
    if (watched == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            routeMouse(*static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // No button is the cancel button: Escape does nothing.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    if (const QScreen* where = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(where->availableGeometry().center());
        move(frame.topLeft());
    }
}

} // namespace ui
