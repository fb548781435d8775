#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace vesk {

// A weather condition symbol in its own colours; in the light scheme it stands on a soft black
// shadow (35 %, blur radius 0.8 points, no offset), in the dark scheme on nothing.
class WeatherSymbol final : public QWidget {
    Q_OBJECT

public:
    static constexpr double shadowRadius = 0.8;
    static constexpr double shadowOpacity = 0.35;

    WeatherSymbol(double pointSize, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& name);
    double pointSize() const { return m_pointSize; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage shadow(double scale) const;

    double m_pointSize;
    QString m_symbol;
    mutable QImage m_shadow; // made once per symbol and pixel scale
    mutable QString m_shadowSymbol;
    mutable double m_shadowScale = 0;
};

} // namespace vesk
