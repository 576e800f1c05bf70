// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
#include "gui/label3d.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {

int horizontalFlag(TAlignment alignment) {
    switch (alignment) {
    case taRightJustify:
        return Qt::AlignRight;
    case taCenter:
        return Qt::AlignHCenter;
    case taLeftJustify:
        break;
    }
    return Qt::AlignLeft;
}

template <typename T> bool assign(T& field, const T& value) {
    if (field == value)
        return false;
    field = value;
    return true;
}

// What a screen reader hears: static text whose name is the caption as it reads on screen.
class AccessibleLabel3D : public QAccessibleWidget {
public:
    explicit AccessibleLabel3D(TLabel3D* label)
        : QAccessibleWidget(label, QAccessible::StaticText), label_(label) {}
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && label_->accessibleName().isEmpty())
            return spokenCaption(*label_);
        return QAccessibleWidget::text(kind);
    }

private:
    TLabel3D* label_;
};

QAccessibleInterface* accessibleLabel3D(const QString& className, QObject* object) {
    if (className == QLatin1String(TLabel3D::staticMetaObject.className()))
        if (auto* label = qobject_cast<TLabel3D*>(object))
            return new AccessibleLabel3D(label);
    return nullptr;
}

} // namespace

QString spokenCaption(const TLabel3D& label) {
    QString text = captionLines(label.caption());
    text.replace(u'\n', u' ');
    if (!label.showAccelChar())
        return text;
    // "&&" is a drawn "&"; a lone "&" only underlines the next letter.
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        spoken.append(text[i]);
    }
    return spoken;
}

QString captionLines(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c != u'\r' && c != u'\n') {
            out.append(c);
            continue;
        }
        out.append(u'\n');
        // The other half of a CR LF or LF CR pair belongs to the same break.
        if (i + 1 < caption.size() && (caption[i + 1] == u'\r' || caption[i + 1] == u'\n') &&
            caption[i + 1] != c)
            ++i;
    }
    return out;
}

TLabel3D::TLabel3D(QWidget* owner) : QWidget(owner) {
    // The toolkit keeps a list of interface factories; this one goes on it once.
    static const bool registered = (QAccessible::installFactory(accessibleLabel3D), true);
    Q_UNUSED(registered);
    resize(DefaultWidth, DefaultHeight);
}

void TLabel3D::setHighLightColor(TColor value) {
    if (assign(highLightColor_, value))
        update();
}

void TLabel3D::setShadowColor(TColor value) {
    if (assign(shadowColor_, value))
        update();
}

void TLabel3D::setBevel(TLabel3DBevel value) {
    if (assign(bevel_, value))
        update();
}

void TLabel3D::setShadowSize(uint8_t value) {
    if (assign(shadowSize_, value))
        update();
}

void TLabel3D::setCaption(const QString& value) {
    if (!assign(caption_, value))
        return;
    AdjustBounds();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
}

void TLabel3D::setFontColor(TColor value) {
    if (assign(fontColor_, value))
        update();
}

void TLabel3D::setColor(TColor value) {
    const bool changed = assign(color_, value) | assign(parentColor_, false);
    if (changed)
        update();
}

void TLabel3D::setParentColor(bool value) {
    if (assign(parentColor_, value))
        update();
}

void TLabel3D::setTransparent(bool value) {
    if (assign(transparent_, value))
        update();
}

void TLabel3D::setAlignment(TAlignment value) {
    if (assign(alignment_, value))
        update();
}

void TLabel3D::setAutoSize(bool value) {
    if (!assign(autoSize_, value))
        return;
    AdjustBounds();
}

void TLabel3D::setShowAccelChar(bool value) {
    if (assign(showAccelChar_, value))
        update();
}

void TLabel3D::setWordWrap(bool value) {
    if (!assign(wordWrap_, value))
        return;
    AdjustBounds();
    update();
}

void TLabel3D::setTextLayout(TTextLayout value) {
    if (assign(layout_, value))
        update();
}

QColor TLabel3D::background() const {
    if (parentColor_ && parentWidget()) {
        const QWidget* parent = parentWidget();
        return parent->palette().color(parent->backgroundRole());
    }
    return toQColor(color_, palette());
}

void TLabel3D::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!transparent_)
        painter.fillRect(rect(), background());
    // Lines always break at the control's width and always start at its top: WordWrap and
    // Layout only matter to the auto-size.
    const int flags = horizontalFlag(alignment_) | Qt::AlignTop | Qt::TextExpandTabs |
                      Qt::TextWordWrap | Qt::TextShowMnemonic;
    DrawBevelText(painter, rect(), flags);
}

void TLabel3D::DrawBevelText(QPainter& painter, const QRect& rect, int flags) {
    const QString text = captionLines(caption_);
    if (!showAccelChar_)
        flags &= ~Qt::TextShowMnemonic; // "&" is drawn as it stands
    painter.setFont(font());
    const int s = shadowSize_;
    const bool enabled = enabledProperty();
    const auto draw = [&](int offset, TColor color) {
        const QRect moved = rect.translated(offset, offset);
        painter.save();
        painter.setClipRect(moved.intersected(this->rect()));
        painter.setPen(toQColor(color, palette()));
        painter.drawText(moved, flags, text);
        painter.restore();
    };
    switch (bevel_) {
    case bvLowered:
        if (enabled)
            draw(-s, shadowColor_);
        draw(s, highLightColor_);
        break;
    case bvRaised:
        if (enabled)
            draw(-s, highLightColor_);
        draw(s, shadowColor_);
        break;
    case bvShadow:
        draw(s, shadowColor_);
        break;
    case bvNone:
        break;
    }
    // Without a bevel a disabled caption looks exactly like an enabled one.
    draw(0, bevel_ != bvNone && !enabled ? clGrayText : fontColor_);
}

void TLabel3D::AdjustBounds() {
    if (!autoSize_)
        return;
    QString text = captionLines(caption_);
    // An empty caption keeps the height of one line.
    if (text.isEmpty() || (showAccelChar_ && text == QStringLiteral("&")))
        text = QStringLiteral(" ");
    int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
    if (showAccelChar_)
        flags |= Qt::TextShowMnemonic;
    if (wordWrap_)
        flags |= Qt::TextWordWrap;
    constexpr int kUnbounded = 1 << 20;
    const QRect bounds(0, 0, wordWrap_ ? width() : kUnbounded, kUnbounded);
    const QSize size = QFontMetrics(font()).boundingRect(bounds, flags, text).size();
    const int left = alignment_ == taRightJustify ? x() + width() - size.width() : x();
    setGeometry(left, y(), size.width(), size.height());
}

void TLabel3D::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        AdjustBounds();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange ||
        event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace ui
