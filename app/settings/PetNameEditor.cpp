/*
 * Lets the user edit a draft of the name and hands the cleaned result to a callback. m_name is the
 * name last given by the owner, and the Save button is enabled while the cleaned draft differs
 * from it. Saving does not change m_name; only setName() does, so the owner must report the stored
 * name back for the button to settle.
 */
#include "app/settings/PetNameEditor.h"

#include "app/pet/PetIdentity.h"
#include "app/settings/SettingsForm.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vesk {

PetNameEditor::PetNameEditor(
    const QString& name, const QString& placeholder, std::function<void(const QString&)> save, QWidget* parent)
    : QWidget(parent),
      m_name(name),
      m_save(std::move(save)),
      m_field(new QLineEdit(name)),
      m_saveButton(new ControlButton(QStringLiteral("Save"), false, true))
{
    setObjectName(QStringLiteral("pet-name-editor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_field->setObjectName(QStringLiteral("pet-name"));
    m_field->setAccessibleName(QStringLiteral("Pet name"));
    m_field->setPlaceholderText(placeholder);
    m_field->setFont(Fonts::font(13));
    m_field->setClearButtonEnabled(false);
    m_saveButton->setObjectName(QStringLiteral("pet-name-save"));
    line->addWidget(m_field, 1);
    line->addWidget(m_saveButton);
    column->addLayout(line);
    settingsForm::helpLine(*column, hint);

    connect(m_field, &QLineEdit::textChanged, this, &PetNameEditor::syncSave);
    // Return commits whatever the field holds; only the button minds an unchanged name.
    connect(m_field, &QLineEdit::returnPressed, this, &PetNameEditor::commit);
    connect(m_saveButton, &QAbstractButton::clicked, this, &PetNameEditor::commit);
    syncSave();
}

QString PetNameEditor::draft() const
{
    return m_field->text();
}

// An unchanged name returns early and so leaves a half-typed draft alone; a new one replaces it.
void PetNameEditor::setName(const QString& name)
{
    if (name == m_name)
        return;
    // Set before the field, whose textChanged signal compares the draft with it at once.
    m_name = name;
    m_field->setText(name);
    syncSave();
}

void PetNameEditor::setPlaceholder(const QString& placeholder)
{
    m_field->setPlaceholderText(placeholder);
}

void PetNameEditor::commit()
{
    // Taken before the callback, which may lead to setName() and rewrite the field.
    const QString cleaned = PetIdentity::cleanName(m_field->text());
    if (m_save)
        m_save(cleaned);
    m_field->setText(cleaned);
    // Still needed after setText(), which sends no signal when the text stays the same, though
    // m_name may have changed during the callback.
    syncSave();
}

void PetNameEditor::syncSave()
{
    m_saveButton->setEnabled(PetIdentity::cleanName(m_field->text()) != m_name);
}

} // namespace vesk
