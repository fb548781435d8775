/*
 * Stacks a dial, an optional large value and a wrapped detail text, held in the middle of the
 * height by a stretch at each end. One reading feeds all three parts, both at construction and in
 * setReading. The dial keeps the reading itself and the two texts only show strings from it, so a
 * new reading has to pass through setReading to keep them in agreement.
 */
#include "app/dashboard/DashboardInstrument.h"

#include "app/dashboard/SectionKit.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedText.h"
#include "shared/design/InkText.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

const TextStyle detailStyle{13, QFont::Medium};

// The reading's detail: at most two lines, each centred, in the secondary ink.
class Detail final : public QWidget {
public:
    Detail() : m_text(QString(), detailStyle)
    {
        // The text may wrap onto a second line when narrow, so the policy tells the layout that
        // height depends on width.
        setObjectName(QStringLiteral("instrument-detail"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QString text() const { return m_text.text(); }
    void setText(const QString& text)
    {
        // An unchanged text costs no new layout or repaint when readings arrive often.
        if (text == m_text.text())
            return;
        m_text = FittedText(text, detailStyle);
        setAccessibleName(text);
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    // Rounded up, so that a fraction of a point is not cut off the last line.
    int heightForWidth(int width) const override { return int(std::ceil(m_text.block(width, 2).height())); }
    QSize sizeHint() const override { return {int(std::ceil(m_text.width())), heightForWidth(int(m_text.width()))}; }
    QSize minimumSizeHint() const override { return {0, int(std::ceil(m_text.height()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const FittedText::Block block = m_text.block(width(), 2);
        const QColor ink = Finish::secondary(ViewEnvironment::of(this).scheme);
        for (int i = 0; i < block.lines.size(); ++i) {
            // Each line is drawn at the block's scale: with a style size of 13, a scale of 0.8
            // would give 10.4. Line i starts i line heights down.
            const FittedText line(block.lines[i], {detailStyle.size * block.scale, detailStyle.weight});
            line.draw(painter, QRectF(0, i * block.lineHeight, width(), block.lineHeight), ink);
        }
    }

private:
    FittedText m_text;
};

} // namespace

DashboardInstrument::DashboardInstrument(Module module, InstrumentReading reading, Dial::Change change, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("instrument-") + rawText(module));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumHeight(minimumHeight);
    auto* stack = SectionKit::column(12, this);
    stack->addStretch(1);
    // Both strings are copied before the reading is moved into the dial, since a moved-from
    // reading can no longer be relied on for them.
    const QString detail = reading.detail;
    const QString value = reading.value;
    m_dial = new Dial(module, std::move(reading), dialSize, false, false, std::move(change));
    stack->addWidget(m_dial, 0, Qt::AlignHCenter);
    if (module == Module::network) {
        m_value = new InkText(QString(), value, TextStyle{25, QFont::DemiBold, Fonts::Design::standard, -0.7});
        m_value->setObjectName(QStringLiteral("instrument-value"));
        stack->addWidget(m_value, 0, Qt::AlignHCenter);
    }
    auto* text = new Detail;
    text->setText(detail);
    m_detail = text;
    stack->addWidget(m_detail);
    stack->addStretch(1);
}

void DashboardInstrument::setReading(InstrumentReading reading)
{
    // The texts are taken first because the last line moves the reading away. The cast holds
    // because the constructor puts nothing but a Detail in m_detail.
    static_cast<Detail*>(m_detail)->setText(reading.detail);
    if (m_value)
        m_value->setText(reading.value);
    m_dial->setReading(std::move(reading));
}

void DashboardInstrument::setChange(Dial::Change change)
{
    m_dial->setChange(std::move(change));
}

QString DashboardInstrument::detailText() const
{
    return static_cast<const Detail*>(m_detail)->text();
}

} // namespace vesk
