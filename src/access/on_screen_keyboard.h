#pragma once

#include <QStringList>
#include <QWidget>

class QLineEdit;

namespace kv {

// Keys for a touch screen that type into whichever of its fields last had
// the focus; the keys themselves never take it.
class OnScreenKeyboard final : public QWidget
{
    Q_OBJECT
public:
    explicit OnScreenKeyboard(QWidget* parent = nullptr);

    // The keys, row by row.
    static QStringList Row(int row);

    // A field the keys may type into; the first one attached is typed into
    // until another takes the focus.
    void attach(QLineEdit* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyClick(const QString& caption);

    QLineEdit* m_target = nullptr;
};

} // namespace kv
