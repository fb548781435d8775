#pragma once

#include <QString>
#include <QWidget>

namespace vesk {

class VeskModel;

// The focus-cycle screen. Empty for now: the dashboard's focus tile holds its place.
class FocusExperienceView : public QWidget {
    Q_OBJECT

public:
    explicit FocusExperienceView(VeskModel& model, QWidget* parent = nullptr);

    // Minutes (past 59 too) and two-digit seconds, the seconds rounded up and never below 0.
    static QString time(double seconds);

private:
    VeskModel& m_model;
};

} // namespace vesk
