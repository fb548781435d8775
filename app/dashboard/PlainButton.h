#pragma once

#include "shared/design/InkText.h"

#include <QAbstractButton>

namespace vesk {

// A button without chrome: a symbol and a label in ink, padded, with an optional hint at its far
// end in secondary ink. The whole padded rectangle takes clicks; pressed, it dims.
class PlainButton final : public QAbstractButton {
    Q_OBJECT

public:
    PlainButton(const QString& symbol, const QString& title, TextStyle style, InkText::Ink ink, QMargins padding = {},
        QWidget* parent = nullptr);

    InkText& label() const { return *m_label; }
    // The hint beside the label; empty hides it.
    void setHint(const QString& hint);
    QString hint() const;
    bool hintShown() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Disabled, the whole button fades.
    void changeEvent(QEvent* event) override;

private:
    InkText* m_label;
    InkText* m_hint;
};

} // namespace vesk
