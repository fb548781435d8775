#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace vesk {

class ControlButton;

// The pet's name field with its Save button and hint. It edits a draft of its own; Return or Save
// hands the cleaned draft to `save` and shows what was stored. The draft follows every change of
// the name from outside; losing the focus keeps it. Main thread only.
class PetNameEditor final : public QWidget {
    Q_OBJECT

public:
    static inline const QString hint = QStringLiteral("Up to 20 characters. Leave empty to use the character’s name.");

    PetNameEditor(const QString& name, const QString& placeholder, std::function<void(const QString&)> save,
        QWidget* parent = nullptr);

    const QString& name() const { return m_name; }
    // The stored name changed: the draft takes it, unsaved text and all.
    void setName(const QString& name);
    void setPlaceholder(const QString& placeholder);
    QString draft() const;
    // What Return and Save do.
    void commit();

private:
    void syncSave();

    QString m_name;
    std::function<void(const QString&)> m_save;
    QLineEdit* m_field;
    ControlButton* m_saveButton;
};

} // namespace vesk
