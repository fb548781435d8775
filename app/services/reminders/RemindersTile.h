#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace vesk {

class ControlButton;
class FittedLabel;
class InkText;
class RemindersPromptText;
class RemindersService;
class SymbolButton;
struct ReminderItem;

// The reminders service's view: what is due today and overdue, each with a circle that ticks it
// off, or while access is missing a prompt to connect. The notch panel shows it compact (dense with
// more than two modules), the dashboard in full. It keeps its widgets and follows the service.
class RemindersTile final : public QWidget {
    Q_OBJECT

public:
    enum class Face { prompt, list };

    RemindersTile(RemindersService& reminders, bool compact, bool dense, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    Face face() const { return m_face; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Row {
        QWidget* frame = nullptr;
        SymbolButton* tick = nullptr;
        FittedLabel* title = nullptr;
        FittedLabel* when = nullptr;
    };

    QWidget* makePrompt();
    QWidget* makeList();
    Row makeRow();
    // Shows the face the service's access asks for and brings its widgets up to date.
    void follow();
    void updatePrompt();
    void updateList();
    void showItem(Row& row, const ReminderItem& item);

    QPointer<RemindersService> m_reminders;
    bool m_compact;
    bool m_dense;
    Face m_face = Face::prompt;
    bool m_followsEnvironment = false;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_prompt = nullptr;
    InkText* m_promptSymbol = nullptr;
    RemindersPromptText* m_promptText = nullptr;
    ControlButton* m_connect = nullptr;

    QWidget* m_list = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_rowColumn = nullptr;
    std::vector<Row> m_rows;
    QWidget* m_empty = nullptr;
    QWidget* m_footer = nullptr;
    ControlButton* m_open = nullptr;
    ControlButton* m_refresh = nullptr;
    FittedLabel* m_message = nullptr;
};

} // namespace vesk
