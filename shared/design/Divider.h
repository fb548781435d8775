#pragma once

#include <QWidget>

namespace vesk {

// A hairline across the width it is given, in the window's line colour.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesk
