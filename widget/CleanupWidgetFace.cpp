/*
 * Turns a cache status into texts and flags, loads them into child widgets and stacks the ones
 * that apply. The static texts() makes the decisions, show() keeps the result in m_texts, and
 * place() reads it back together with the labels' own texts and sizes, so the labels must be
 * filled before it runs. Clicks on the buttons and the pill leave through the signals of
 * WidgetContent.
 */
#include "widget/CleanupWidgetFace.h"

#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "shared/Measures.h"
#include "shared/TileDates.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "widget/FacePiece.h"
#include "widget/FaceStack.h"
#include "widget/FaceText.h"
#include "widget/WidgetHeader.h"
#include "widget/WidgetIntentButton.h"
#include "widget/WidgetLinkPill.h"

#include <QPainter>

#include <algorithm>

namespace vesk {

using platform::widgets::WidgetFamily;

namespace {

double stampSide(WidgetFamily family)
{
    return family == WidgetFamily::large ? 82 : 54;
}

} // namespace

CleanupWidgetFace::Texts CleanupWidgetFace::texts(const std::optional<CacheWidgetStatus>& status, WidgetFamily family)
{
    Texts texts;
    // The two flags are independent. A status that has bytes but needs a folder still shows its
    // size as the headline, while the subline, stamp and link ask for a folder and the scan button
    // is left out.
    const bool missing = !status || status->needsFolder;
    const bool scanned = status && status->bytes;
    if (scanned)
        texts.headline = Measures::bytes(*status->bytes);
    else
        texts.headline = missing ? QStringLiteral("Select a cache") : QStringLiteral("Ready to scan");
    // An absent status counts as missing, so the else branch can read the folder from it.
    if (missing)
        texts.subline = family == WidgetFamily::small ? QString() : QStringLiteral("Choose a folder in Tallowmere");
    else
        texts.subline = status->folder;
    texts.stamp = missing ? QStringLiteral("folder.badge.plus") : QStringLiteral("folder.fill");
    texts.link = missing ? QStringLiteral("Set up") : QStringLiteral("Review");
    texts.files = status && status->files ? QString::number(*status->files) : QStringLiteral("Awaiting scan");
    // The last scan needs both the details and a known size. This also guarantees that a status is
    // present when lastScan is set, which show() relies on to read its date.
    texts.details = family == WidgetFamily::large && !missing;
    texts.lastScan = texts.details && scanned;
    // This host runs intent buttons, so the status alone decides them.
    texts.scan = !missing;
    // An unset permission counts as off. The flag does not look at the folder, so the button can
    // appear while one is still to be chosen.
    texts.emptyTrash = status && status->emptyTrashEnabled.value_or(false);
    return texts;
}

QString CleanupWidgetFace::lastScan(Date updated, const CalendarContext& calendar)
{
    return TileDates::format(updated, "MMMdjmm", calendar);
}

// Every child is created with this face as its parent, so Qt deletes them with it and the raw
// pointers own nothing.
CleanupWidgetFace::CleanupWidgetFace(std::function<CalendarContext()> calendar, QWidget* parent)
    : StackedFace(std::move(calendar), parent),
      m_stamp(new FacePiece(QStringLiteral("widget-cleanup-stamp"), this)),
      m_askFolder(new FittedLabel({}, FaceText::caption(), 1, this)),
      m_folder(new FittedLabel({}, TextStyle{11, QFont::Medium, Fonts::Design::standard, 0, 1}, 1, this)),
      m_divider(new FacePiece(QStringLiteral("widget-cleanup-divider"), this)),
      m_filesLabel(new FittedLabel(QStringLiteral("Files"), FaceText::callout(), 1, this)),
      m_filesValue(new FittedLabel({}, FaceText::callout(), 1, this)),
      m_scanLabel(new FittedLabel(QStringLiteral("Last scan"), FaceText::caption(), 1, this)),
      m_scanValue(new FittedLabel({}, FaceText::caption(), 1, this)),
      m_scan(new WidgetIntentButton(QStringLiteral("widget-cleanup-scan"), this)),
      m_pill(new WidgetLinkPill(QStringLiteral("widget-cleanup-link"), this)),
      m_trash(new WidgetIntentButton(QStringLiteral("widget-cleanup-empty-trash"), this))
{
    setObjectName(QStringLiteral("widget-cleanup"));
    // A label gets its text size when it is created, so each family has its own headline. The
    // family's value is the index into the array, so the three values must stay within 0 to 2.
    for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
        const double size = family == WidgetFamily::small ? 21 : family == WidgetFamily::medium ? 24 : 35;
        auto* headline =
            new FittedLabel({}, TextStyle{size, QFont::DemiBold, Fonts::Design::standard, -0.8, 0.67}, 2, this);
        headline->setObjectName(QStringLiteral("widget-cleanup-headline"));
        m_headlines[std::size_t(family)] = headline;
    }
    m_headline = m_headlines[0];
    // Both sublines carry the same object name because show() gives text to at most one of them.
    m_askFolder->setObjectName(QStringLiteral("widget-cleanup-subline"));
    m_folder->setObjectName(QStringLiteral("widget-cleanup-subline"));
    m_filesValue->setObjectName(QStringLiteral("widget-cleanup-files"));
    m_scanValue->setObjectName(QStringLiteral("widget-cleanup-last-scan"));
    // Clicks on the stamp pass through to the face below it.
    m_stamp->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_scan, &WidgetIntentButton::intentRequested, this, &WidgetContent::intentRequested);
    connect(m_trash, &WidgetIntentButton::intentRequested, this, &WidgetContent::intentRequested);
    connect(m_pill, &WidgetLinkPill::linkRequested, this, &WidgetContent::linkRequested);
    // This has to follow the creation of the children. They stay hidden until place() has texts to
    // lay out.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

void CleanupWidgetFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    // Without a usable entry the texts and the layout stay as they were.
    const VeskEntry* vesk = keep(entry, environment);
    if (!vesk)
        return;
    // The drawing below captures this copy by value, so it does not depend on the member, which a
    // later entry may replace.
    const WidgetLook look = m_look;
    m_texts = texts(vesk->cleanup, m_family);

    showHeader(WidgetHeader{QStringLiteral("Cleanup"), QStringLiteral("tray.full")});
    const QString symbol = m_texts.stamp;
    m_stamp->setDrawing([symbol, look](QPainter& p, const QRectF& r) {
        // One drawing serves both stamp sizes. The symbol scales with the side while the inner
        // disc keeps a fixed inset of 5, which makes it 72 wide in a stamp of 82 and 44 in one of
        // 54.
        const double size = std::min(r.width(), r.height());
        const QRectF square = Shapes::centredSquare(r, size);
        Shapes::strokeInsideEllipse(p, square, Shapes::borderPen(look.primary(0.18), 0.8));
        p.setPen(Qt::NoPen);
        p.setBrush(look.primary(0.06));
        p.drawEllipse(square.adjusted(5, 5, -5, -5));
        Symbols::draw(
            p, symbol, Shapes::centredSquare(r, Symbols::side(size * 0.37)), look.palette().accent(), QFont::Light);
    });
    // The headlines of the other families may keep older texts, but place() hides them.
    m_headline = m_headlines[std::size_t(m_family)];
    m_headline->setText(m_texts.headline);
    m_headline->setColor(look.primary());
    // The same condition as in texts(). One label takes the subline and the other is emptied,
    // since place() chooses between them by which has text. On small with no folder both are empty
    // and the headline stands alone.
    const bool missing = !vesk->cleanup || vesk->cleanup->needsFolder;
    m_askFolder->setText(missing ? m_texts.subline : QString());
    m_folder->setText(missing ? QString() : m_texts.subline);
    for (FittedLabel* label : {m_askFolder, m_folder, m_scanLabel, m_scanValue})
        label->setColor(look.secondary());
    const QColor line = look.palette().line();
    m_divider->setDrawing([line](QPainter& p, const QRectF& r) { p.fillRect(r, line); });
    m_filesLabel->setColor(look.primary());
    m_filesValue->setText(m_texts.files);
    m_filesValue->setColor(look.primary());
    // Clearing the text otherwise keeps an earlier scan's time from lingering in the label.
    m_scanValue->setText(m_texts.lastScan ? lastScan(vesk->cleanup->updated, m_calendar()) : QString());
    m_scan->set(QStringLiteral("arrow.clockwise"), QStringLiteral("Scan cache"), {ScanCacheWidget::name, {}}, look);
    m_trash->set(
        QStringLiteral("trash"), QStringLiteral("Empty Trash permanently"), {EmptyTrashWidget::name, {}}, look);
    m_pill->set(m_texts.link, link(Module::cleanup), look.primary());
    setAccessibleName(QStringLiteral("Cleanup, ") + m_texts.headline);
    // Comes after all the setters because the layout measures the labels and buttons as they now
    // are.
    place();
    update();
}

void CleanupWidgetFace::place()
{
    // Hiding everything first removes what an earlier family or status had placed. The stack is
    // then listed from top to bottom, each item giving its height and a callback that receives its
    // y; the empty entries between them have no height of their own.
    hideChildren();
    const QRectF r = QRectF(contentsRect());
    const auto height = [](const QWidget* w) { return double(w->sizeHint().height()); };
    const bool large = m_family == WidgetFamily::large;
    std::vector<std::optional<StackItem>> face;
    face.push_back(headerItem());
    face.push_back(std::nullopt);
    if (large) {
        // Large gives the stamp a row of its own, centred by stepping back 41, half its side.
        face.push_back(StackItem{82, [=, this](double y) { put(m_stamp, QRectF(r.center().x() - 41, y, 82, 82)); }});
        face.push_back(std::nullopt);
    }

    // The status row: the medium stamp, then the headline over its subline.
    const double stamp = m_family == WidgetFamily::medium ? stampSide(m_family) : 0;
    // On medium the text starts 54 + 12 = 66 from the left edge; the other families use the full
    // width.
    const double x = r.left() + (stamp > 0 ? stamp + 12 : 0);
    const double width = std::max(0.0, r.right() - x);
    FittedLabel* subline = !m_askFolder->text().isEmpty() ? m_askFolder
        : !m_folder->text().isEmpty()                     ? m_folder
                                                          : nullptr;
    // The headline's height depends on the width left for it, so the width is settled first.
    const double headline = m_headline->heightForWidth(int(width));
    // The stamp and the text column are each centred in the taller of the two. With a headline of
    // 30 and a subline of 14 the column is 30 + 3 + 14 = 47, the medium row is 54, and the text
    // starts 3.5 down.
    const double column = headline + (subline ? 3 + height(subline) : 0);
    const double row = std::max(stamp, column);
    face.push_back(StackItem{row, [=, this](double y) {
                                 if (stamp > 0)
                                     put(m_stamp, QRectF(r.left(), y + (row - stamp) / 2, stamp, stamp));
                                 const double top = y + (row - column) / 2;
                                 put(m_headline, QRectF(x, top, width, headline));
                                 if (subline)
                                     put(subline, QRectF(x, top + headline + 3, width, height(subline)));
                             }});

    if (m_texts.details) {
        face.push_back(StackItem{1, [=, this](double y) { put(m_divider, QRectF(r.left(), y, r.width(), 1)); }});
        const auto labeled = [&](FittedLabel* label, FittedLabel* value) {
            // The value takes its natural width up to half the row, and the label gets the rest
            // less a gap of 8. In a row of 300 a value wanting 180 gets 150 and the label 142.
            const double h = std::max(height(label), height(value));
            // The callback copies what it uses, because the height and the two parameters are gone
            // by the time the stack calls it.
            return StackItem{h, [=](double y) {
                                 const double w = std::min(double(value->sizeHint().width()), r.width() / 2);
                                 put(label, QRectF(r.left(), y, r.width() - w - 8, h));
                                 put(value, QRectF(r.right() - w, y, w, h));
                             }};
        };
        face.push_back(labeled(m_filesLabel, m_filesValue));
        if (m_texts.lastScan)
            face.push_back(labeled(m_scanLabel, m_scanValue));
    }
    face.push_back(std::nullopt);

    // The scan button is measured even when it is not shown, so the row keeps its height across
    // statuses.
    const double buttons = std::max(height(m_pill), height(m_scan));
    face.push_back(StackItem{buttons, [=, this](double y) {
                                 double left = r.left();
                                 // Left-out buttons become null and take no space: without the
                                 // scan button the pill starts at the left edge.
                                 for (QWidget* button : std::initializer_list<QWidget*>{m_texts.scan ? m_scan : nullptr,
                                          m_pill, m_texts.emptyTrash ? m_trash : nullptr}) {
                                     if (!button)
                                         continue;
                                     const QSize size = button->sizeHint();
                                     put(button, QRectF(QPointF(left, y + (buttons - size.height()) / 2), size));
                                     left += size.width() + 5;
                                 }
                             }});
    stackItems(r, m_family == WidgetFamily::small ? 3 : 8, face);
}

} // namespace vesk
