#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace kv {

// Exclusive radio buttons that each stand for a stored value. Starts with
// none checked.
class RadioChoice final : public QObject
{
    Q_OBJECT
public:
    explicit RadioChoice(QObject* parent);

    // Adds a button with caption standing for value.
    QRadioButton* add(const QString& caption, const QString& value, const QString& objectName,
                      QWidget* parent);
    // Checks the button standing for value; a value no button stands for
    // leaves the buttons as they are.
    void show(const std::optional<QString>& value);
    // The value of the checked button, or nothing.
    std::optional<QString> value() const;
    const std::vector<std::pair<QRadioButton*, QString>>& buttons() const { return m_buttons; }

private:
    QButtonGroup* m_group;
    std::vector<std::pair<QRadioButton*, QString>> m_buttons;
};

} // namespace kv
