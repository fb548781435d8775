/*
 * Shows the reminders as a tile with two stacked faces, a prompt to connect and a list to tick
 * off. The constructor builds both once; follow() then picks one by the access, fills it and
 * brings it to the front. It runs on four signals of the service, when the tile is shown and when
 * the view environment changes. List rows are made on demand and reused by position, so row i
 * shows item i. Clicks go to the service, and their effect comes back to the tile through those
 * signals.
 */
#include "app/services/reminders/RemindersTile.h"

#include "shared/TileDates.h"
#include "app/services/reminders/RemindersService.h"
#include "shared/CalendarContext.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/Symbols.h"
#include "shared/design/SymbolButton.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

// Type and symbol sizes in points, spacings in points, by form.
struct Sizes {
    // sizes() fills these by position, so a new member needs its value at the same place in both
    // of its lists.
    double promptSymbol, promptText, emptySymbol, emptyText, tick, title, second;
    int titleLines, rowSpacing;
};

Sizes sizes(bool compact)
{
    if (compact)
        return {20, 10, 22, 11, 11, 11, 9, 1, 3};
    return {30, 13, 32, 14, 14, 13, 11, 2, 6};
}

constexpr double caption2 = 11; // the platform's second caption size

const QString promptConnect = QStringLiteral("See what’s due today and tick it off from here.");
const QString promptDenied = QStringLiteral("Reminders access is off.");

// The platform's red, which the overdue line takes at 85 %.
QColor overdueRed(ColorScheme scheme)
{
    QColor red = scheme == ColorScheme::dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    red.setAlphaF(0.85f);
    return red;
}

InkText* symbolView(const QString& name, double size, QWidget* parent)
{
    auto* symbol = new InkText(name, {}, TextStyle{size, QFont::Light}, InkText::Ink::accent, parent);
    // Rounded up, so that a fractional side is not cut off: 23.4 becomes 24.
    const int side = int(std::ceil(Symbols::side(size)));
    symbol->setFixedSize(side, side);
    return symbol;
}

} // namespace

// The prompt's text: centred on as many lines as it needs, in the secondary ink.
class RemindersPromptText final : public QWidget {
public:
    RemindersPromptText(double size, QWidget* parent) : QWidget(parent), m_style{size}
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QString text() const { return m_text; }
    void setText(const QString& text)
    {
        // follow() sets the text again on each run; an unchanged one costs no new layout or
        // painting.
        if (text == m_text)
            return;
        m_text = text;
        setAccessibleName(text);
        // Another text may wrap to another number of lines, so the layout has to ask for the
        // height again.
        updateGeometry();
        update();
    }
    bool hasHeightForWidth() const override { return true; }
    // Rounds the total and not the single line: three lines of 15.4 make 46.2, so 47 pixels.
    int heightForWidth(int width) const override { return int(std::ceil(lines(width).size() * lineHeight())); }
    QSize sizeHint() const override
    {
        // Asks for the width of the whole text on one line; where the layout gives less,
        // heightForWidth() supplies the height of the wrapped text.
        const FittedText whole(m_text, m_style);
        return {int(std::ceil(whole.width())), int(std::ceil(lineHeight()))};
    }
    // A minimum width of 0 lets the layout make the text narrower than its natural width, down to
    // what the tile has.
    QSize minimumSizeHint() const override { return {0, int(std::ceil(lineHeight()))}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Finish::secondary(ViewEnvironment::of(this).scheme);
        double top = 0;
        for (const QString& line : lines(width())) {
            const FittedText text(line, m_style);
            // Each line is centred by its own width: one of 120 in a widget of 200 starts at 40.
            // Its baseline lies one ascent below the top of the line.
            text.drawAtBaseline(painter, (width() - text.width()) / 2, top + text.ascent(), width(), ink);
            top += lineHeight();
        }
    }

private:
    QStringList lines(int width) const
    {
        // A width of 0 or less is raised to 1, so the wrapping has a positive width to work with.
        return wrappedLines(m_text, wholePixelFont(m_style).font, std::max(width, 1), 8);
    }
    double lineHeight() const { return FittedText(m_text, m_style).height(); }

    QString m_text;
    TextStyle m_style;
};

RemindersTile::RemindersTile(RemindersService& reminders, bool compact, bool dense, QWidget* parent)
    : QWidget(parent), m_reminders(&reminders), m_compact(compact), m_dense(dense)
{
    setObjectName(QStringLiteral("tile-content-reminders"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Both faces have to exist before follow() runs at the end of the constructor, since it fills
    // and selects one of them.
    m_prompt = makePrompt();
    m_list = makeList();
    m_stack->addWidget(m_prompt);
    m_stack->addWidget(m_list);

    connect(&reminders, &RemindersService::accessChanged, this, &RemindersTile::follow);
    connect(&reminders, &RemindersService::itemsChanged, this, &RemindersTile::follow);
    connect(&reminders, &RemindersService::busyChanged, this, &RemindersTile::follow);
    connect(&reminders, &RemindersService::messageChanged, this, &RemindersTile::follow);
    follow();
}

QWidget* RemindersTile::makePrompt()
{
    const Sizes s = sizes(m_compact);
    // Made without a parent; adding it to m_stack in the constructor makes it a child of the tile.
    auto* face = new QWidget;
    auto* lines = bareColumn(8, face);
    // Together with the stretch after the button, this centres the group vertically.
    lines->addStretch(1);
    m_promptSymbol = symbolView(QStringLiteral("checklist"), s.promptSymbol, face);
    lines->addWidget(m_promptSymbol, 0, Qt::AlignHCenter);
    m_promptText = new RemindersPromptText(s.promptText, face);
    lines->addWidget(m_promptText);
    m_connect = new ControlButton(QStringLiteral("Connect Reminders"), false, true, face);
    m_connect->setObjectName(QStringLiteral("reminders-connect"));
    lines->addWidget(m_connect, 0, Qt::AlignHCenter);
    lines->addStretch(1);
    connect(m_connect, &QAbstractButton::clicked, this, [this] {
        if (m_reminders)
            m_reminders->requestAccess();
    });
    return face;
}

QWidget* RemindersTile::makeList()
{
    const Sizes s = sizes(m_compact);
    auto* face = new QWidget;
    auto* lines = bareColumn(4, face);

    m_scroll = new QScrollArea(face);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the row container follow the viewport's width, so titles are fitted to the tile; the
    // horizontal scroll bar is switched off to match.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    auto* rows = new QWidget;
    m_rowColumn = bareColumn(s.rowSpacing, rows);
    // Takes the height left over by a short list, which keeps the rows together at the top.
    m_rowColumn->addStretch(1);
    // setWidget() switches the container's background filling on, so the line that switches it off
    // has to come after this one.
    m_scroll->setWidget(rows);
    rows->setAutoFillBackground(false); // the tile's ground shows through the list
    lines->addWidget(m_scroll, 1);

    // Stands in for the scroll area: both have a stretch of 1, and updateList() shows exactly one
    // of them.
    m_empty = new QWidget(face);
    auto* empty = bareColumn(6, m_empty);
    empty->addStretch(1);
    empty->addWidget(symbolView(QStringLiteral("checkmark.circle"), s.emptySymbol, m_empty), 0, Qt::AlignHCenter);
    empty->addWidget(new FittedLabel(QStringLiteral("Nothing due today"), TextStyle{s.emptyText},
                         FittedLabel::Ink::secondary, 1, m_empty),
        0, Qt::AlignHCenter);
    empty->addStretch(1);
    lines->addWidget(m_empty, 1);

    m_footer = new QWidget(face);
    auto* footer = new QHBoxLayout(m_footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(6);
    m_open = new ControlButton(QStringLiteral("Open Tasks"), false, true, m_footer);
    m_open->setObjectName(QStringLiteral("reminders-open"));
    m_refresh = new ControlButton(QStringLiteral("Refresh"), false, true, m_footer);
    m_refresh->setObjectName(QStringLiteral("reminders-refresh"));
    footer->addWidget(m_open, 0, Qt::AlignVCenter);
    footer->addWidget(m_refresh, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    auto* note = new FittedLabel(QStringLiteral("Due today and overdue · tick a circle to mark it done"),
        TextStyle{caption2, QFont::Normal, Fonts::Design::standard, 0, 0.8}, FittedLabel::Ink::secondary, 1, m_footer);
    footer->addWidget(note, 0, Qt::AlignVCenter);
    // The compact form has no footer, so neither the buttons in it nor the note can be seen there.
    m_footer->setVisible(!m_compact);
    lines->addWidget(m_footer);
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_reminders)
            m_reminders->openApp();
    });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] {
        if (m_reminders)
            m_reminders->refresh(true);
    });

    m_message = new FittedLabel({}, TextStyle{caption2}, FittedLabel::Ink::secondary, 2, face);
    m_message->setObjectName(QStringLiteral("reminders-message"));
    lines->addWidget(m_message);
    return face;
}

// Builds a row without content, which showItem() fills. The frame gets its parent when
// updateList() inserts it into the column.
RemindersTile::Row RemindersTile::makeRow()
{
    const Sizes s = sizes(m_compact);
    Row row;
    row.frame = new QWidget;
    row.frame->setObjectName(QStringLiteral("reminders-row"));
    auto* line = new QHBoxLayout(row.frame);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The circle stands on the title's first line: its box is as tall as that line.
    const double lineHeight = FittedText(QStringLiteral("Mg"), TextStyle{s.title}).height();
    const double side = std::max(Symbols::side(s.tick), lineHeight);
    row.tick = new SymbolButton(QStringLiteral("circle"), {}, QSizeF(side, lineHeight), s.tick, row.frame);
    row.tick->setObjectName(QStringLiteral("reminders-tick"));
    row.tick->setToolTip(QStringLiteral("Mark done"));
    // Aligned to the top, so the circle stays beside the first line when the title takes two.
    line->addWidget(row.tick, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    row.title = new FittedLabel({}, TextStyle{s.title}, FittedLabel::Ink::primary, s.titleLines, row.frame);
    row.when = new FittedLabel({}, TextStyle{s.second}, FittedLabel::Ink::secondary, 1, row.frame);
    texts->addWidget(row.title);
    texts->addWidget(row.when);
    line->addLayout(texts, 1);
    return row;
}

void RemindersTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The environment is looked up here and not in the constructor, where the tile may not yet
    // have its final parent. The flag keeps later shows from connecting again, which would run
    // follow() several times for one change.
    if (auto* environment = ViewEnvironment::find(this); environment && !m_followsEnvironment) {
        m_followsEnvironment = true;
        connect(environment, &ViewEnvironment::changed, this, &RemindersTile::follow);
    }
    if (!m_reminders)
        return;
    // Asked again on each show, so the button follows what is installed at that time.
    m_open->setVisible(m_reminders->taskApplication().has_value());
    // What the service already holds is shown first; the read may take a while, and its result
    // arrives through the signals.
    follow();
    m_reminders->refreshIfNeeded();
}

void RemindersTile::follow()
{
    if (!m_reminders)
        return;
    // Any access other than ready leads to the prompt, so needsConsent and unavailable share it
    // with denied.
    m_face = m_reminders->access() == AgendaAccess::ready ? Face::list : Face::prompt;
    if (m_face == Face::prompt) {
        updatePrompt();
        m_stack->setCurrentWidget(m_prompt);
    } else {
        updateList();
        m_stack->setCurrentWidget(m_list);
    }
}

// Relies, like updateList(), on follow() having tested m_reminders.
void RemindersTile::updatePrompt()
{
    const bool denied = m_reminders->access() == AgendaAccess::denied;
    m_promptText->setText(denied ? promptDenied : promptConnect);
    // The desktop has no privacy settings for its task lists, so a refusal has nothing to open.
    m_connect->setVisible(!denied);
    // While a request is pending, requestAccess() would ignore another click, and the disabled
    // button shows that.
    m_connect->setEnabled(!m_reminders->busy());
}

// Adds rows until there is one for each item, and never removes any. After 5 items and then 3,
// rows 0 to 2 are filled again, while rows 3 and 4 are hidden and wait for a longer list.
void RemindersTile::updateList()
{
    const std::vector<ReminderItem>& items = m_reminders->items();
    while (m_rows.size() < items.size()) {
        m_rows.push_back(makeRow());
        const std::size_t index = m_rows.size() - 1;
        // The stretch stays last.
        m_rowColumn->insertWidget(int(index), m_rows.back().frame);
        // Captures the position and not the item, because a row shows different items over time;
        // the item is looked up at the click. The tick can lead back to updateList() while its own
        // clicked signal is still being handled, which works because rows are hidden and not
        // deleted.
        connect(m_rows.back().tick, &QAbstractButton::clicked, this, [this, index] {
            // Rows outlive the items they showed, so the position may lie beyond the end of a list
            // that has become shorter.
            if (m_reminders && index < m_reminders->items().size())
                m_reminders->complete(m_reminders->items()[index]);
        });
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const bool shown = i < items.size();
        if (shown)
            showItem(m_rows[i], items[i]);
        m_rows[i].frame->setVisible(shown);
    }
    m_scroll->setVisible(!items.empty());
    m_empty->setVisible(items.empty());
    const auto& message = m_reminders->message();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
}

void RemindersTile::showItem(Row& row, const ReminderItem& item)
{
    row.title->setText(item.title);
    // The button shows only a circle, so its accessible name has to say which reminder it marks.
    row.tick->setAccessibleName(QStringLiteral("Mark ") + item.title + QStringLiteral(" done"));
    // Past this test item.due holds a value, which the dereferences below need.
    if (m_dense || !item.due) {
        row.when->setVisible(false);
        return;
    }
    const CalendarContext calendar = CalendarContext::current();
    // An overdue item shows its day and one due today its time, so a due at 14:30 yesterday gives
    // a date and one at 14:30 today gives the time.
    if (item.overdue) {
        row.when->setText(QStringLiteral("Overdue · ") + TileDates::format(*item.due, "MMMd", calendar));
        row.when->setColor(overdueRed(ViewEnvironment::of(this).scheme));
    } else {
        const QTime time = calendar.local(*item.due).time();
        // RemindersLink::dueDate() turns a day without a time into the start of that day, so
        // midnight is read as no particular time and shown as "Today".
        row.when->setText(time.hour() == 0 && time.minute() == 0 ? QStringLiteral("Today")
                                                                 : TileDates::format(*item.due, "jmm", calendar));
        // Takes back the red that a reused row may still have from an overdue item.
        row.when->setColor(std::nullopt);
    }
    // The row may have been used for an undated item before, which hid this line.
    row.when->setVisible(true);
}

} // namespace vesk
