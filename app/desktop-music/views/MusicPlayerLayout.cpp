/*
 * Lays out the card once in the constructor and fills it through rebuild, which setContent calls
 * again. The heading, record, title and detail are kept and updated in place, while the status,
 * transport and volume views come anew from the caller's builders each time. place swaps these
 * into fixed positions in the column, so the index constants must match the order in which the
 * items are added.
 */
#include "app/desktop-music/views/MusicPlayerLayout.h"

#include "app/desktop-music/views/VinylArtwork.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The column's items: heading, record row, status, spacer, transport, spacer, volume.
constexpr int statusIndex = 2;
constexpr int transportIndex = 4;
constexpr int volumeIndex = 6;

} // namespace

MusicPlayerLayout::MusicPlayerLayout(
    Content content, Builder status, Builder transport, Builder volume, QWidget* parent)
    : QWidget(parent),
      m_content(std::move(content)),
      m_buildStatus(std::move(status)),
      m_buildTransport(std::move(transport)),
      m_buildVolume(std::move(volume)),
      m_column(new QVBoxLayout(this)),
      m_heading(new InkText(QStringLiteral("music.note"), {}, TextStyle{12, QFont::DemiBold}, InkText::Ink::secondary)),
      m_record(new VinylArtworkView(recordSize)),
      m_title(new FittedLabel({}, TextStyle{23, QFont::DemiBold, Fonts::Design::standard, -0.65, 0.8}, 3)),
      m_detail(new FittedLabel({}, TextStyle{12}, 2))
{
    m_detail->setInk(FittedLabel::Ink::secondary);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    m_column->addWidget(m_heading, 0, Qt::AlignLeft);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(6);
    text->addWidget(m_title);
    text->addWidget(m_detail);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(15);
    row->addWidget(m_record, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);
    m_column->addLayout(row);

    // Fills positions 2 to 6: empty widgets at 2, 4 and 6, stretches at 3 and 5. The heading and
    // the record row must already be at 0 and 1, or place would take out the wrong item.
    for (int index = statusIndex; index <= volumeIndex; ++index) {
        if (index == statusIndex || index == transportIndex || index == volumeIndex)
            m_column->addWidget(new QWidget);
        else
            m_column->addStretch(1);
    }
    // Comes after the layouts have given each widget its parent: making the detail visible without
    // one would open it as a window of its own.
    rebuild();
}

const FittedLabel* MusicPlayerLayout::detail() const
{
    // Asks for the widget's own hidden flag, not isVisible, so a detail is also reported while the
    // card itself is not on screen.
    return m_detail->isHidden() ? nullptr : m_detail;
}

void MusicPlayerLayout::setContent(Content content)
{
    m_content = std::move(content);
    rebuild();
}

QWidget* MusicPlayerLayout::place(QWidget* old, const Builder& builder, int index)
{
    QWidget* view = builder ? builder() : nullptr;
    if (!view)
        view = new QWidget; // an empty area keeps the column's order
    // takeAt hands over only the layout's item; the widget stays a child of the card and has to be
    // removed separately.
    QLayoutItem* item = m_column->takeAt(index);
    // On the first run there is no old view, and the widget to remove is the empty one from the
    // constructor.
    QWidget* shown = old ? old : (item ? item->widget() : nullptr);
    delete item;
    if (shown) {
        // Deletion waits for the event loop, so a view whose own click led to this rebuild is not
        // destroyed while its handler runs. Hiding it keeps it off the card until then.
        shown->hide();
        shown->deleteLater();
    }
    m_column->insertWidget(index, view);
    return view;
}

void MusicPlayerLayout::rebuild()
{
    m_heading->set(QStringLiteral("music.note"), m_content.heading);
    m_record->setCover(m_content.artwork.value_or(QByteArray()));
    m_record->setPlaying(m_content.playing);
    // The record goes back to its starting angle on every rebuild, even when the cover is the
    // same.
    m_record->setRotation(0);
    m_title->setText(m_content.title);
    m_detail->setVisible(m_content.detail.has_value());
    m_detail->setText(m_content.detail.value_or(QString()));
    m_status = place(m_status, m_buildStatus, statusIndex);
    m_transport = place(m_transport, m_buildTransport, transportIndex);
    m_volume = place(m_volume, m_buildVolume, volumeIndex);
}

} // namespace vesk
