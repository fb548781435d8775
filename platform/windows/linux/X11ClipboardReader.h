#pragma once

#include "platform/windows/ClipboardReader.h"

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

#include <xcb/xcb.h>

class QSocketNotifier;

namespace platform::windows {

// The clipboard read over a connection of its own, so that the owner's answers arrive as events on
// the main loop instead of blocking it: a conversion is asked, its SelectionNotify read, the
// property fetched (in pieces when the owner sends it incrementally) and deleted.
class X11ClipboardReader final : public QObject, public ClipboardReader {
    Q_OBJECT

public:
    // None when the display cannot be opened.
    static std::unique_ptr<X11ClipboardReader> open(const char* display = nullptr);
    ~X11ClipboardReader() override;

    void read(Next next) override;

    // No owner answers a step after this long.
    static constexpr int stepTimeoutMs = 3000;
    // The most any one type may hold; larger ones read as empty.
    static constexpr qsizetype largest = 16 * 1024 * 1024;

private:
    struct Atoms;
    X11ClipboardReader(xcb_connection_t* connection, xcb_window_t window, std::unique_ptr<Atoms> atoms);

    void ask(xcb_atom_t target);
    void advance();
    void finish();
    void pump();
    void selectionNotified(const xcb_selection_notify_event_t& event);
    void propertyChanged(const xcb_property_notify_event_t& event);
    void fetch();
    void fetched(xcb_get_property_reply_t* reply);
    void took(QByteArray bytes);

    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    std::unique_ptr<Atoms> m_atoms;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_timeout;

    Next m_next;
    ClipboardReader::Offer m_offer;
    QString m_reading;               // the type being read; empty while the targets are read
    xcb_atom_t m_target = XCB_NONE;  // the conversion asked
    bool m_converting = false;       // waiting for the owner's SelectionNotify
    bool m_incremental = false;      // the owner sends the value in pieces
    bool m_pieceWaiting = false;     // a piece came while an answer was on its way
    std::optional<unsigned> m_reply; // a property request on its way
    QByteArray m_bytes;
};

} // namespace platform::windows
