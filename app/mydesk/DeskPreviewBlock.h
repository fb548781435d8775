#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace vesk {

class DeskPreview;
class MyDeskView;

// My Desk's preview block: the canvas at the preview screen's proportions, fitted into the width
// and the page's greatest height; the row that names the screen or picks one of several; and,
// while editing, a hint for the chosen surface.
class DeskPreviewBlock final : public QWidget {
    Q_OBJECT

public:
    DeskPreviewBlock(MyDeskView& desk, QWidget* parent = nullptr);

    DeskPreview& canvas() const { return *m_canvas; }
    QWidget& canvasHost() const { return *m_host; }
    // The screen's name with one screen, else the picker.
    QLabel& screenName() const { return *m_name; }
    QComboBox& picker() const { return *m_picker; }
    QLabel& hint() const { return *m_hint; }

    double maximumCanvasHeight() const { return m_maximumHeight; }
    void setMaximumCanvasHeight(double height);

    // The hint while editing `on` (the chosen surface is on) a surface that can be placed or not.
    static QString hintText(bool on, bool placeable);

private:
    void follow();
    void fit();

    MyDeskView& m_desk;
    QWidget* m_host = nullptr;
    DeskPreview* m_canvas = nullptr;
    QLabel* m_symbol = nullptr;
    QLabel* m_name = nullptr;
    QComboBox* m_picker = nullptr;
    QLabel* m_hint = nullptr;
    double m_maximumHeight = 350;
    bool m_editingSymbol = false;
};

} // namespace vesk
