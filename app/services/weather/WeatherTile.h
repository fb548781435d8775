#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class QLabel;
class QMenu;
class QLineEdit;
class QProgressBar;
class QStackedLayout;
class QVBoxLayout;

namespace vesk {

class ControlButton;
class FittedLabel;
class SegmentedControl;
class WeatherService;
class WeatherSymbol;

// The weather service's view: the forecast for the chosen city, a waiting face while the first
// forecast is read, and the city picker. The notch panel shows it compact (dense with more than two
// modules), the dashboard in full. It keeps its widgets and follows the service's fields.
class WeatherTile final : public QWidget {
    Q_OBJECT

public:
    enum class Face { forecast, waiting, picker };

    WeatherTile(WeatherService& weather, bool compact, bool dense, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool dense() const { return m_dense; }
    Face face() const { return m_face; }
    QString query() const;
    bool choosing() const { return m_choosing; }
    void setChoosing(bool choosing);
    // The forecast face's menu: "Change City" and "Refresh".
    QMenu& menu();

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Cell {
        QWidget* frame = nullptr;
        FittedLabel* hour = nullptr;
        WeatherSymbol* symbol = nullptr;
        FittedLabel* temperature = nullptr;
    };
    struct ResultRow {
        QWidget* button = nullptr;
        FittedLabel* name = nullptr;
        FittedLabel* area = nullptr;
    };

    QWidget* makeForecast();
    QWidget* makeWaiting();
    QWidget* makePicker();
    // Shows the face the service's fields ask for and brings its widgets up to date.
    void follow();
    void updateForecast();
    void updateWaiting();
    void updatePicker();
    void pick(std::size_t row);
    void applyScheme();

    QPointer<WeatherService> m_weather;
    bool m_compact;
    bool m_dense;
    bool m_choosing = false;
    Face m_face = Face::picker;

    QStackedLayout* m_stack = nullptr;
    QWidget* m_forecast = nullptr;
    QWidget* m_waiting = nullptr;
    QWidget* m_picker = nullptr;

    WeatherSymbol* m_symbol = nullptr;
    FittedLabel* m_temperature = nullptr;
    FittedLabel* m_title = nullptr;
    FittedLabel* m_city = nullptr;
    FittedLabel* m_range = nullptr;
    std::vector<Cell> m_cells;
    ControlButton* m_refresh = nullptr;
    SegmentedControl* m_units = nullptr;

    QProgressBar* m_progress = nullptr;
    FittedLabel* m_waitingText = nullptr;

    QLineEdit* m_field = nullptr;
    ControlButton* m_cancel = nullptr;
    QVBoxLayout* m_resultColumn = nullptr;
    std::vector<ResultRow> m_rows;
    FittedLabel* m_status = nullptr;
    QMenu* m_menu = nullptr;
    bool m_followsEnvironment = false;
};

} // namespace vesk
