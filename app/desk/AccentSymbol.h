#pragma once

#include "shared/VeskFinish.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace vesk {

// One system symbol set in a font size and weight, drawn in a finish's accent (or the primary ink)
// for the window's scheme, centred in a frame of at least a given width.
class AccentSymbol final : public QWidget {
    Q_OBJECT

public:
    AccentSymbol(const QString& name, double pointSize, QFont::Weight weight = QFont::Normal, double frameWidth = 0,
        QWidget* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    VeskFinish finish() const { return m_finish; }
    void setFinish(VeskFinish finish);
    // Draws in the primary ink rather than the accent.
    void setInk(bool ink);
    QColor tint() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    double m_pointSize;
    QFont::Weight m_weight;
    double m_frameWidth;
    VeskFinish m_finish = VeskFinish::graphite;
    bool m_ink = false;
};

} // namespace vesk
