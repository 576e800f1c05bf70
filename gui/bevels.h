// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// Panels and bevels drawn as on the program's original desktop: one-pixel lines in the
// highlight and shadow colours, so that a frame looks raised or lowered whatever the style.
// The toolkit's shade primitives draw them, with the desktop's two bevel colours as their
// light and dark.

#include <QString>
#include <QWidget>

namespace ui {

enum class BevelCut { None, Lowered, Raised };

// A panel with an outer and an inner bevel of one pixel each and an optional caption centred
// in it, on the button-face colour.
class BevelPanel : public QWidget {
    Q_OBJECT
public:
    BevelPanel(BevelCut outer, BevelCut inner, QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    const QString& caption() const { return caption_; }
    // Pixels taken by the bevels on each side.
    int bevelWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BevelCut outer_;
    BevelCut inner_;
    QString caption_;
};

// A sunken rectangular frame: shadow along the top and left, highlight along the bottom and
// right. It draws nothing inside.
class BoxBevel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An engraved line along the top edge: a shadow row over a highlight row, the full width.
// The rest of its area is left to what lies beneath.
class TopLineBevel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
