#pragma once

#include "app/bar/BarTile.h"

namespace vesk {

class BarButton;

// The power module: a ring filled to the battery's percent with the percent in it ("—" without
// one), a button that opens the power section.
class BarPowerTile final : public BarTile {
    Q_OBJECT

public:
    explicit BarPowerTile(BarTileContext context, QWidget* parent = nullptr);

    BarButton* button() const { return m_button; }
    // The ring's filled fraction, 0 to 1.
    double fraction() const;
    QString percentText() const;

protected:
    void relayout() override;

private:
    void follow();

    BarButton* m_button = nullptr;
};

} // namespace vesk
