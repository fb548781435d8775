#pragma once

#include <QWidget>

#include <limits>

namespace vesk {

// A rounded ground behind other views: one shape (continuous corners of one radius, or a capsule)
// filled in one colour role of the window's scheme.
class RoundedGround : public QWidget {
    Q_OBJECT

public:
    // The fills: the scheme's window ground, raised surface and hovered surface, or its primary ink
    // faded to a wash.
    enum class Role { base, surface, hover, inkWash };
    // The radius of a ground whose short ends are fully rounded.
    static constexpr double capsule = std::numeric_limits<double>::infinity();

    RoundedGround(Role role, double radius, QWidget* parent = nullptr);

    Role role() const { return m_role; }
    double radius() const { return m_radius; }
    // The opacity of the ink wash (0.07 unless set); the other roles are opaque.
    void setWash(double opacity);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Role m_role;
    double m_radius;
    double m_wash = 0.07;
};

} // namespace vesk
