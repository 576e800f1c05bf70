// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#pragma once
// TLabel3D: a text label whose caption is drawn raised, lowered (engraved) or with a drop
// shadow. Offset copies of the caption in a highlight and a shadow colour are drawn first and
// the caption itself last, on top. Besides its own four properties it carries those of a plain
// label (caption, font colour, background colour, transparency, alignment, auto-size,
// accelerator handling, word wrap, vertical layout); the font itself is the widget's font.

#include "gui/tcolor.h"

#include <QString>
#include <QWidget>
#include <cstdint>

class QPainter;

namespace ui {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };
enum TLabel3DBevel : uint8_t { bvNone, bvLowered, bvRaised, bvShadow };

class TLabel3D : public QWidget {
    Q_OBJECT
public:
    static constexpr int DefaultWidth = 65;
    static constexpr int DefaultHeight = 17;

    explicit TLabel3D(QWidget* owner = nullptr);

    // Its own properties. A setter given the value already held changes nothing and asks
    // for no repaint.
    TColor highLightColor() const { return highLightColor_; }
    void setHighLightColor(TColor value);
    TColor shadowColor() const { return shadowColor_; }
    void setShadowColor(TColor value);
    TLabel3DBevel bevel() const { return bevel_; }
    void setBevel(TLabel3DBevel value);
    uint8_t shadowSize() const { return shadowSize_; }
    void setShadowSize(uint8_t value);

    // The plain label's properties.
    const QString& caption() const { return caption_; }
    void setCaption(const QString& value);
    TColor fontColor() const { return fontColor_; }
    void setFontColor(TColor value);
    // The background; setting it stops taking the parent's colour.
    TColor color() const { return color_; }
    void setColor(TColor value);
    bool parentColor() const { return parentColor_; }
    void setParentColor(bool value);
    bool transparent() const { return transparent_; }
    void setTransparent(bool value);
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment value);
    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool value);
    bool showAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool value);
    // Kept for the auto-size; painting always breaks lines and always starts at the top.
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool value);
    TTextLayout textLayout() const { return layout_; }
    void setTextLayout(TTextLayout value);
    // The control's own Enabled, whatever its parent's state: it alone decides the grey look.
    bool enabledProperty() const { return !testAttribute(Qt::WA_ForceDisabled); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

    // Draws the caption with its copies into rect under the Qt text flags.
    void DrawBevelText(QPainter& painter, const QRect& rect, int flags);

private:
    // Takes the size of the plain caption when AutoSize is on.
    void AdjustBounds();
    QColor background() const;

    QString caption_;
    TColor fontColor_ = clWindowText;
    TColor color_ = clBtnFace;
    bool parentColor_ = true;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    bool showAccelChar_ = true;
    bool wordWrap_ = false;
    TTextLayout layout_ = tlTop;

    TColor highLightColor_ = clBtnHighlight;
    TColor shadowColor_ = clBtnShadow;
    TLabel3DBevel bevel_ = bvRaised;
    uint8_t shadowSize_ = 1;
};

// The caption's line breaks as the text drawing expects them: CR LF, LF CR, a lone CR or a
// lone LF each end one line.
QString captionLines(const QString& caption);

// The caption as it reads on screen, for a screen reader: line breaks become blanks and the
// accelerator marks are dropped when they are shown as underlines.
QString spokenCaption(const TLabel3D& label);

} // namespace ui
