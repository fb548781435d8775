#pragma once

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace vesk {

// A column or row without margins, its items `spacing` apart, laid on `parent` when one is given.
QVBoxLayout* bareColumn(int spacing, QWidget* parent = nullptr);
QHBoxLayout* bareRow(int spacing, QWidget* parent = nullptr);

} // namespace vesk
