#pragma once

#include <QFile>
#include <QString>

#include <cstring>

#include <unistd.h>

namespace vesk::test {

// A live process of the same user that is not this one: a publisher that is alive.
inline qint32 otherLiveProcess()
{
    return qint32(::getppid());
}

// Reads and writes fields of a frame file as another program would.
class FrameFile {
public:
    explicit FrameFile(QString path) : m_path(std::move(path)) {}

    template <typename T>
    T get(qint64 offset) const
    {
        QFile file(m_path);
        T value{};
        if (file.open(QIODevice::ReadOnly) && file.seek(offset))
            file.read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    }
    template <typename T>
    void set(qint64 offset, T value) const
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadWrite) && file.seek(offset))
            file.write(reinterpret_cast<const char*>(&value), sizeof value);
    }
    QByteArray bytes() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qint32 publisher() const { return get<qint32>(0); }
    qint32 player() const { return get<qint32>(4); }
    double heartbeat() const { return get<double>(8); }
    qint32 state() const { return get<qint32>(16); }
    float level(int band) const { return get<float>(24 + 4 * band); }

    // Another program's publication.
    void publish(qint32 publisher, qint32 player, double heartbeat, qint32 state, float level) const
    {
        set(0, publisher);
        set(4, player);
        set(8, heartbeat);
        set(16, state);
        for (int band = 0; band < 17; ++band)
            set(24 + 4 * band, level);
    }

private:
    QString m_path;
};

} // namespace vesk::test
