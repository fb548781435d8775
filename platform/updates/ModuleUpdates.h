#pragma once

#include <QByteArray>
#include <QString>

#include <mutex>

namespace platform::updates {

namespace module {
struct Functions;
}

// The signature checks and the unpacking from the updates module, loaded on the first call (from any
// thread) and kept for the run. Without the module every signature is refused and nothing unpacks;
// the first call says why in the log.
class ModuleUpdates {
public:
    explicit ModuleUpdates(QByteArray fileName);

    // The program's own module.
    static const ModuleUpdates& standard();

    // What the user reads when the module is missing.
    static QString unavailableText();

    bool loaded() const;
    bool verifyMessage(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey) const;
    bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey) const;
    // Throws vesk::VeskError with the user's text.
    void unpack(const QString& archivePath, const QString& destination) const;

private:
    const module::Functions* functions() const;

    QByteArray m_fileName;
    mutable std::once_flag m_loaded;
    mutable const module::Functions* m_functions = nullptr;
};

} // namespace platform::updates
