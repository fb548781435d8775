#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QUrl>

namespace vesk {

// A capsule-shaped link on a face: a click asks the host to open its link.
class WidgetLinkPill final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double height = 29;
    static constexpr double padding = 10;

    explicit WidgetLinkPill(const QString& objectName, QWidget* parent = nullptr);

    void set(const QString& label, const QUrl& link, const QColor& primary);
    const QUrl& link() const { return m_link; }

    QSize sizeHint() const override;

signals:
    void linkRequested(const QUrl& link);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QUrl m_link;
    QColor m_primary;
};

} // namespace vesk
