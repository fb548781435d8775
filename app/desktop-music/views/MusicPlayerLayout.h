#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace vesk {

class FittedLabel;
class InkText;
class VinylArtworkView;

// A music player card: a heading, the record with the title and detail beside it, then the
// caller's status, transport and volume views with flexible space between them. It acts on
// nothing itself; the caller's views carry every control.
class MusicPlayerLayout : public QWidget {
    Q_OBJECT

public:
    struct Content {
        QString heading = QStringLiteral("Music");
        QString title;
        std::optional<QString> detail;
        std::optional<QByteArray> artwork;
        bool playing = false; // only the tonearm shows it
    };
    using Builder = std::function<QWidget*()>;

    static constexpr double recordSize = 103;

    MusicPlayerLayout(Content content, Builder status, Builder transport, Builder volume, QWidget* parent = nullptr);

    const Content& content() const { return m_content; }
    // Shows new content and builds the three areas anew, in the order status, transport, volume.
    void setContent(Content content);

    const InkText& heading() const { return *m_heading; }
    const VinylArtworkView& record() const { return *m_record; }
    const FittedLabel& title() const { return *m_title; }
    // Absent without a detail.
    const FittedLabel* detail() const;
    QWidget* status() const { return m_status; }
    QWidget* transport() const { return m_transport; }
    QWidget* volume() const { return m_volume; }

private:
    void rebuild();
    QWidget* place(QWidget* old, const Builder& builder, int index);

    Content m_content;
    Builder m_buildStatus, m_buildTransport, m_buildVolume;
    QVBoxLayout* m_column;
    InkText* m_heading;
    VinylArtworkView* m_record;
    FittedLabel* m_title;
    FittedLabel* m_detail;
    QWidget* m_status = nullptr;
    QWidget* m_transport = nullptr;
    QWidget* m_volume = nullptr;
};

} // namespace vesk
