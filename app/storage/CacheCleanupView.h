#pragma once

#include <QByteArray>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <set>

namespace vesk {

class CacheCandidateModel;
class CacheCandidateView;
class CacheCleanup;
class ControlButton;
class FittedLabel;
class InkText;

// The dashboard's cleanup section: choose one app's cache folder, review its largest files, move the
// ticked ones to the Trash, open the Trash, and use one-click Empty Trash. It keeps only the ticks and
// its two confirmations; everything else follows the controller.
class CacheCleanupView final : public QWidget {
    Q_OBJECT

public:
    explicit CacheCleanupView(CacheCleanup& cleanup, QWidget* parent = nullptr);
    ~CacheCleanupView() override;

    const std::set<QByteArray>& selected() const { return m_selected; }
    // Ticks or unticks one candidate, as its check box does.
    void setTicked(const QByteArray& url, bool ticked);

    // The open confirmations, for tests and assistive tools; none when closed.
    QMessageBox* trashConfirmation() const { return m_confirmsTrash; }
    QMessageBox* oneClickConfirmation() const { return m_confirmsOneClick; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void refreshCandidates();
    void setSelected(std::set<QByteArray> selected);
    void confirmTrash();
    void confirmOneClick();

    CacheCleanup& m_cleanup;
    std::set<QByteArray> m_selected;
    QPointer<QMessageBox> m_confirmsTrash;
    QPointer<QMessageBox> m_confirmsOneClick;

    QWidget* m_panel = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_folderRow = nullptr;
    ControlButton* m_browserCache = nullptr;
    ControlButton* m_appCache = nullptr;
    ControlButton* m_scan = nullptr;
    ControlButton* m_forget = nullptr;
    QWidget* m_progress = nullptr;
    InkText* m_summary = nullptr;
    FittedLabel* m_notice = nullptr;
    QWidget* m_block = nullptr;
    ControlButton* m_selectAll = nullptr;
    ControlButton* m_clearSelection = nullptr;
    ControlButton* m_move = nullptr;
    CacheCandidateModel* m_model = nullptr;
    CacheCandidateView* m_list = nullptr;
    QWidget* m_trashRow = nullptr;
    ControlButton* m_openTrash = nullptr;
    ControlButton* m_emptyTrash = nullptr;
    ControlButton* m_disableOneClick = nullptr;
    ControlButton* m_enableOneClick = nullptr;
};

} // namespace vesk
