#pragma once

#include "shared/CalendarContext.h"
#include "shared/Module.h"
#include "widget/VeskEntry.h"
#include "widget/StackedFace.h"
#include "widget/WidgetChassis.h"

#include <functional>
#include <optional>

namespace vesk {

class FacePiece;
class FittedLabel;
class WidgetIntentButton;
class WidgetLinkPill;

// The cleanup widget: the cache folder's size and name with a folder stamp, on large the file
// count and the last scan, and a row with the scan button, a link to the cleanup module and the
// Empty Trash button where the status allows them.
class CleanupWidgetFace final : public StackedFace {
    Q_OBJECT

public:
    // What the status gives the face to say, for one family.
    struct Texts {
        QString headline;
        QString subline; // empty: none
        QString stamp;
        QString link;
        QString files;
        bool details = false; // the large family's file count and last scan
        bool lastScan = false;
        bool scan = false;
        bool emptyTrash = false;

        bool operator==(const Texts&) const = default;
    };
    static Texts texts(const std::optional<CacheWidgetStatus>& status, platform::widgets::WidgetFamily family);
    // When the last scan was, without the year.
    static QString lastScan(Date updated, const CalendarContext& calendar);

    explicit CleanupWidgetFace(
        std::function<CalendarContext()> calendar = &CalendarContext::current, QWidget* parent = nullptr);

    void show(const platform::widgets::TimelineEntry& entry,
        const platform::widgets::WidgetEnvironment& environment) override;
    std::optional<QUrl> url() const override { return link(Module::cleanup); }

    const Texts& currentTexts() const { return m_texts; }
    const WidgetIntentButton& scanButton() const { return *m_scan; }
    const WidgetIntentButton& trashButton() const { return *m_trash; }
    const WidgetLinkPill& pill() const { return *m_pill; }
    const FacePiece& stamp() const { return *m_stamp; }

private:
    void place() override;

    Texts m_texts;

    FacePiece* m_stamp;
    std::array<FittedLabel*, 3> m_headlines{};
    FittedLabel* m_headline;
    FittedLabel* m_askFolder;
    FittedLabel* m_folder;
    FacePiece* m_divider;
    FittedLabel* m_filesLabel;
    FittedLabel* m_filesValue;
    FittedLabel* m_scanLabel;
    FittedLabel* m_scanValue;
    WidgetIntentButton* m_scan;
    WidgetLinkPill* m_pill;
    WidgetIntentButton* m_trash;
};

} // namespace vesk
