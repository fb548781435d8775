#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

// The heading of a section: 14-point semibold in the text ink, announced as a header.
class SectionLabel : public QWidget {
    Q_OBJECT

public:
    explicit SectionLabel(const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
};

} // namespace vesk
