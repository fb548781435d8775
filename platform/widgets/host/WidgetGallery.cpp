/*
 * Builds one row per widget the extension offers and keeps the previews drawn from the providers'
 * snapshots. The rows are made once, in the constructor; after that a family button resizes its
 * row and asks for new snapshots, and a clock wait repeats the request for all rows. Snapshot
 * answers may arrive late or on another thread, so they reach the preview through a guarded
 * pointer on the application's thread. The add button hands the row's kind and chosen family to
 * the desktop, which finds the spot and makes the record.
 */
#include "platform/widgets/host/WidgetGallery.h"

#include "platform/screens/Screens.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgets.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace platform::widgets {

struct WidgetGallery::Row {
    WidgetDescription description;
    WidgetFamily family = WidgetFamily::small;
    QWidget* frame = nullptr; // holds the preview at the family's size
    // Has a Qt parent as well as this owner. The rows are destroyed before the QWidget base
    // deletes its children, and a deleted child leaves its parent, so the preview is deleted once.
    std::unique_ptr<WidgetContent> preview;
    std::map<WidgetFamily, QPushButton*> families;
    QPushButton* add = nullptr;
};

WidgetGallery::WidgetGallery(WidgetExtension& extension, DesktopWidgets& desktop, screens::Screens& screens,
    clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_extension(extension), m_desktop(desktop), m_screens(screens), m_clock(clock)
{
    setObjectName(QStringLiteral("widget-gallery"));
    setWindowTitle(QStringLiteral("Tallowmere Widgets"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    rows->setSpacing(24);
    scroll->setWidget(list);

    for (const WidgetDescription& description : m_extension.widgets()) {
        auto row = std::make_unique<Row>();
        row->description = description;
        // A widget that lists no families still gets a small preview, though no family button.
        row->family = description.families.empty() ? WidgetFamily::small : description.families.front();
        auto* box = new QWidget(list);
        box->setObjectName(description.kind);
        auto* column = new QVBoxLayout(box);
        auto* name = new QLabel(description.name, box);
        QFont bold = name->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.2);
        name->setFont(bold);
        column->addWidget(name);
        auto* text = new QLabel(description.description, box);
        text->setWordWrap(true);
        column->addWidget(text);

        row->frame = new QWidget(box);
        row->preview = m_extension.makeContent(description.kind);
        if (row->preview) {
            row->preview->setParent(row->frame);
            const int margin = description.contentMargins ? int(contentMargin) : 0;
            row->preview->setContentsMargins(margin, margin, margin, margin);
            row->preview->setAttribute(Qt::WA_TransparentForMouseEvents); // a preview runs nothing
        }
        column->addWidget(row->frame, 0, Qt::AlignLeft);

        auto* controls = new QHBoxLayout;
        auto* group = new QButtonGroup(box);
        for (WidgetFamily family : description.families) {
            auto* button = new QPushButton(familyTitle(family), box);
            button->setCheckable(true);
            group->addButton(button);
            controls->addWidget(button);
            row->families[family] = button;
            // The row lives on the heap, so this pointer stays valid when the unique_ptr moves
            // into m_rows and when that vector grows.
            Row* target = row.get();
            connect(button, &QPushButton::clicked, this, [this, target, family] { setFamily(*target, family); });
        }
        controls->addStretch();
        row->add = new QPushButton(QStringLiteral("Add to Desktop"), box);
        row->add->setDefault(false);
        const Row* target = row.get();
        connect(row->add, &QPushButton::clicked, this, [this, target] { addToDesktop(*target); });
        controls->addWidget(row->add);
        column->addLayout(controls);
        rows->addWidget(box);
        // The row is not in m_rows yet, so the refresh inside this call skips it; the one at the
        // end of the constructor reaches every row.
        setFamily(*row, row->family);
        m_rows.push_back(std::move(row));
    }
    rows->addStretch();
    resize(440, 640);
    refreshPreviews();
}

WidgetGallery::~WidgetGallery()
{
    // The pending wait calls back through a bare `this`, so it must not outlive the gallery.
    m_refresh.cancel();
}

QPushButton* WidgetGallery::familyButton(const QString& kind, WidgetFamily family) const
{
    for (const auto& row : m_rows)
        if (row->description.kind == kind) {
            const auto it = row->families.find(family);
            return it == row->families.end() ? nullptr : it->second;
        }
    return nullptr;
}

QPushButton* WidgetGallery::addButton(const QString& kind) const
{
    for (const auto& row : m_rows)
        if (row->description.kind == kind)
            return row->add;
    return nullptr;
}

WidgetContent* WidgetGallery::preview(const QString& kind) const
{
    for (const auto& row : m_rows)
        if (row->description.kind == kind)
            return row->preview.get();
    return nullptr;
}

// Keeps the chosen family, the checked button and the preview's size in step, then asks for
// snapshots that fit the new size.
void WidgetGallery::setFamily(Row& row, WidgetFamily family)
{
    row.family = family;
    // setChecked does not emit clicked, so this cannot call back into setFamily; the exclusive
    // button group unchecks the previous family.
    if (auto it = row.families.find(family); it != row.families.end())
        it->second->setChecked(true);
    const QSize size = familySize(family).toSize();
    row.frame->setFixedSize(size);
    if (row.preview)
        row.preview->setGeometry(QRect(QPoint(), size));
    refreshPreviews();
}

void WidgetGallery::refreshPreviews()
{
    // Keeps a single wait pending. A family picked 40 seconds into the interval moves the next
    // refresh to 60 seconds after the click, rather than 20.
    m_refresh.cancel();
    for (const auto& row : m_rows) {
        // A kind without a provider or without content keeps its row and an empty frame.
        TimelineProvider* provider = m_extension.provider(row->description.kind);
        if (!provider || !row->preview)
            continue;
        const TimelineContext context{row->family, true, familySize(row->family), {}};
        // The gallery and its previews may be gone when the answer comes; the guarded pointer is
        // then null.
        QPointer<WidgetContent> preview = row->preview.get();
        const WidgetEnvironment environment = m_desktop.environment(row->family);
        // An answer given on the application's thread is drawn at once; one from another thread
        // waits for the event loop.
        provider->snapshot(context, [preview, environment](Entry entry) {
            // The answer may come from another thread; the preview is drawn on this one.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [preview, environment, entry] {
                    // An answer without an entry leaves the last drawn snapshot in place.
                    if (preview && entry)
                        preview->show(*entry, environment);
                },
                Qt::AutoConnection);
        });
    }
    m_refresh = m_clock.after(previewInterval, [this] { refreshPreviews(); });
}

void WidgetGallery::addToDesktop(const Row& row)
{
    const auto& screens = m_screens.screens();
    if (screens.empty())
        return;
    // The gallery's screen: the one holding its centre, else the primary one.
    screens::Screen on = screens.front();
    // geometry() is in Qt's space, so it is converted before it is compared with the screens'
    // frames. A gallery lying across two screens adds to the one that holds its centre.
    const vesk::Rect frame = m_screens.space().fromQt(QRectF(geometry()));
    // The loop runs to the end, so where frames overlap the last match wins.
    for (const auto& screen : screens)
        if (screen.frame.contains({frame.midX(), frame.midY()}))
            on = screen;
    const QSizeF size = familySize(row.family);
    m_desktop.add(row.description.kind, row.family, on.id, m_desktop.freeSpot(on, size));
}

void WidgetGallery::closeEvent(QCloseEvent* event)
{
    // Closing a QWidget just hides it unless WA_DeleteOnClose is set, and the previews keep
    // refreshing until the gallery is destroyed; the signal tells the owner of the close.
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace platform::widgets
