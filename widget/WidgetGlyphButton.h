#pragma once

#include "platform/ipc/Messages.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QSizeF>

#include <optional>

namespace vesk {

// How a face's own button draws: a symbol centred in its frame, optionally on a disc and under a
// ring stroked inside the disc's edge.
struct GlyphButtonLook {
    QString symbol;
    double glyphSize = 12;
    QSizeF frame{30, 30};
    QColor glyph;
    std::optional<QColor> disc;
    std::optional<QColor> ring;
    QFont::Weight weight = QFont::DemiBold;
    bool round = false; // tapped on the circle rather than the whole frame

    bool operator==(const GlyphButtonLook&) const = default;
};

// A plain button on a face whose click asks the host to perform its intent. Disabled it shows at
// 0.4 opacity.
class WidgetGlyphButton final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double disabledOpacity = 0.4;

    explicit WidgetGlyphButton(const QString& objectName, QWidget* parent = nullptr);

    // What the button shows and runs; the label is its accessibility label.
    void set(const GlyphButtonLook& look, const QString& label, platform::ipc::IntentRequest intent);

    const GlyphButtonLook& look() const { return m_look; }
    const platform::ipc::IntentRequest& intent() const { return m_intent; }

    QSize sizeHint() const override;

signals:
    void intentRequested(const platform::ipc::IntentRequest& intent, QAbstractButton* button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    GlyphButtonLook m_look;
    platform::ipc::IntentRequest m_intent;
};

} // namespace vesk
