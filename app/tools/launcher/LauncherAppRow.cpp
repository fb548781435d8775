/*
 * Builds and refreshes one row of the launcher's list of running applications. The constructor
 * lays out the widgets once, and set() then swaps in new data, so one row can show different
 * applications over time. The icon isn't a child's content: an empty widget reserves its place and
 * paintEvent draws it there.
 */
#include "app/tools/launcher/LauncherAppRow.h"

#include "shared/Measures.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

constexpr int iconSide = 26;

// The orange of a busy application's figure.
const QColor orange = QColor::fromRgbF(1.0, 0.584, 0.0);

} // namespace

LauncherAppRow::LauncherAppRow(std::int64_t ownPid, std::function<void(const AppLoad&)> quit, QWidget* parent)
    : QWidget(parent),
      m_ownPid(ownPid),
      m_iconView(new QWidget(this)),
      m_name(new InkText({}, {}, TextStyle{13, QFont::Medium}, InkText::Ink::primary, this)),
      m_cpu(new InkText({}, {}, TextStyle{12}, InkText::Ink::primary, this)),
      m_memory(new InkText({}, {}, TextStyle{12}, InkText::Ink::secondary, this)),
      m_quit(new ControlButton(QStringLiteral("Quit"), false, true, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 12, 5);
    layout->setSpacing(12);
    m_iconView->setFixedSize(iconSide, iconSide);
    // The placeholder lets clicks through to the row itself.
    m_iconView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_cpu->setNumeric();
    m_memory->setNumeric();
    // Figures stand right-aligned in columns of their own.
    auto column = [this](InkText* text, int width) {
        auto* box = new QWidget(this);
        box->setFixedWidth(width);
        auto* inner = new QHBoxLayout(box);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addStretch();
        inner->addWidget(text);
        return box;
    };
    layout->addWidget(m_iconView);
    layout->addWidget(m_name);
    layout->addStretch();
    layout->addWidget(column(m_cpu, 54));
    layout->addWidget(column(m_memory, 78));
    layout->addWidget(m_quit);
    // The lambda reads m_app at the click rather than capturing a copy, so Quit acts on the
    // application last passed to set().
    connect(m_quit, &ControlButton::clicked, this, [this, quit = std::move(quit)] { quit(m_app); });
}

QString LauncherAppRow::cpuText(double cpu)
{
    return QString::number(std::llround(cpu)) + QStringLiteral("%");
}

void LauncherAppRow::set(const AppLoad& app, const QIcon& icon)
{
    m_app = app;
    m_icon = icon;
    m_name->setText(app.name);
    m_cpu->setText(cpuText(app.cpu));
    // The unrounded share is compared, so 79.6 reads "80%" yet keeps the normal ink. Passing
    // nullopt removes the orange once the load falls.
    m_cpu->setColor(app.cpu >= busy ? std::optional(orange) : std::nullopt);
    m_memory->setText(Measures::memory(app.memory));
    m_quit->setAccessibleName(QStringLiteral("Quit ") + app.name);
    // An application without a pid keeps its button enabled, since it can't be matched with our
    // own process.
    m_quit->setEnabled(!(app.pid && *app.pid == m_ownPid));
    // The row paints the icon itself, so a new icon needs a repaint of its own.
    update();
}

void LauncherAppRow::paintEvent(QPaintEvent*)
{
    if (m_icon.isNull())
        return;
    QPainter painter(this);
    m_icon.paint(&painter, m_iconView->geometry());
}

} // namespace vesk
