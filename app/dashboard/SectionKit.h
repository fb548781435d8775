#pragma once

#include "shared/design/FittedLabel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QWidget>

namespace vesk {

class Panel;

// The small parts the instrument sections are built of.
namespace SectionKit {

// A 1-point line across the width, in the line grey.
class Divider final : public QWidget {
    Q_OBJECT

public:
    explicit Divider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A picker whose entries stay on one line however long they are, in the finish's greys once shown.
class Picker final : public QComboBox {
    Q_OBJECT

public:
    explicit Picker(const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

// A column or row without margins.
QVBoxLayout* column(int spacing, QWidget* parent = nullptr);
QHBoxLayout* row(int spacing, QWidget* parent = nullptr);

// A text that wraps to the width it is given.
FittedLabel* note(const QString& text, double size, FittedLabel::Ink ink = FittedLabel::Ink::secondary);

// A panel of the default padding, not lifted, around a new content widget laid out by `layout`
// that fills the panel's width.
Panel* panel(QLayout* layout);

} // namespace SectionKit

} // namespace vesk
